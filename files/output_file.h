// Files written whole or not at all, and never over an input. Each output goes to a new
// temporary file in the folder of its name (created with O_CREAT|O_EXCL|O_NOFOLLOW under an
// unpredictable hidden name, ".zomi-PID-" and random letters), and a set of outputs is renamed onto its names together once every
// one is complete. Until then the names keep what they held; a run that fails, exits or is ended
// by SIGINT, SIGTERM or SIGHUP leaves no temporary file behind.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace files {

// What kept an output from its name.
enum class OutputFault {
    none,
    same_as_input,  // the name is an input, a hard link to one or a symbolic link leading to one
    not_regular,    // a FIFO, device, socket or folder is at the name
    cannot_create,  // no temporary file could be made in the name's folder
    write_failed,   // a write, the close that ends it, or the rename onto the name failed
};

// The outcome of an output call: the fault, the name it concerns and the system's error number.
struct OutputStatus {
    OutputFault fault = OutputFault::none;
    std::string path;      // the output's name as the caller gave it
    std::string input;     // same_as_input: the input's name as the caller gave it
    int error_number = 0;  // errno of the call that failed; 0 when none did
    bool ok() const { return fault == OutputFault::none; }
};

// The files a run reads, by device and inode, so that no output name can lead to one of them.
class InputSet {
public:
    // Adds the file at `path`; a name with nothing readable there is skipped (nothing to replace).
    void add(const std::string& path);
    // The name of the input that `path` (the entry, or what a symbolic link there leads to) is, or null.
    const std::string* find(const std::string& path) const;
    bool empty() const { return inputs_.empty(); }

private:
    // A file's identity.
    struct FileId {
        dev_t device;
        ino_t inode;
        bool operator<(const FileId& other) const {
            return device != other.device ? device < other.device : inode < other.inode;
        }
    };
    std::map<FileId, std::string> inputs_;  // the first name given for each file
};

// Refuses `path` when it is one of `inputs` or holds something other than a regular file or a
// symbolic link to one (or to nothing); a name with nothing there passes. Never opens the name,
// so a FIFO cannot block.
OutputStatus check_output_name(const std::string& path, const InputSet& inputs);

// Outputs that take their names together. Not copyable; destroying a set discards what it has
// not published.
class OutputSet {
public:
    // `inputs` (kept by reference, may be null) is checked again as each output is created.
    explicit OutputSet(const InputSet* inputs = nullptr) : inputs_(inputs) {}
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Checks `path` and creates its temporary file; on success `file` is its number in the set.
    OutputStatus create(const std::string& path, std::size_t& file);
    // Appends `size` bytes to output `file` (buffered); a short write is reported as the write error.
    OutputStatus write(std::size_t file, const void* bytes, std::size_t size);
    // Writes out and closes output `file` (no more bytes go to it), so that a large set holds no
    // descriptor per output; a fault is reported here or, at the latest, by publish().
    OutputStatus finish(std::size_t file);
    // Writes out and closes every output, checks every name again, then renames each temporary onto
    // its name. When a rename fails, the names already renamed get back what they held (where the
    // folder allows a hard link to it), so the set takes its names together or not at all.
    // The set is empty afterwards, published or discarded.
    OutputStatus publish();
    // Closes and removes every temporary file of the set.
    void discard();

    std::size_t size() const { return outputs_.size(); }
    // The temporary file's name of output `file`, while the set holds it.
    const std::string& temporary_name(std::size_t file) const { return outputs_[file].temporary; }

private:
    struct Output {
        std::string name;
        std::string temporary;
        int fd = -1;
        std::string pending;  // bytes not yet written to fd
        int error_number = 0;  // first write fault, kept until publish()
    };
    bool flush(Output& output);
    const InputSet* inputs_;
    std::vector<Output> outputs_;
};

// Ignores SIGXFSZ (a file-size limit then fails the write that meets it) and removes this
// process's temporaries on SIGINT, SIGTERM and SIGHUP before ending by the same signal (a signal
// the program already handles or ignores is left to it). Runs once; create() calls it, and a
// program may call it earlier.
void prepare_output_signals();

// Removes every temporary file this process has created and not yet published or discarded.
void remove_all_temporaries();

// Removes the temporary files in `folder` ("" for the working folder) of `process`, a child that
// ended without removing its own (killed by SIGKILL). Temporary names begin ".zomi-PID-".
void remove_temporaries_of(pid_t process, const std::string& folder);

}  // namespace files
