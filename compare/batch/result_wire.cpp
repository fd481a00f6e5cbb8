// The length-prefixed records a worker sends its parent: a claimed pair and a pair's result.
#include "result_wire.h"

#include <cstring>

namespace {

// Values are stored as their raw bytes in memory, with no conversion of byte order or layout, so
// both ends must agree on every type written.
class Writer {
public:
    template <class T>
    void put(const T& value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        text_.append(bytes, sizeof(T));
    }
    void put_string(const std::string& s) {
        put<std::uint64_t>(s.size());
        text_ += s;
    }
    // The record with its length in front.
    std::string finish() const {
        std::string record(sizeof(std::uint64_t), '\0');
        // The length counts the bytes after itself, not its own 8.
        const std::uint64_t length = text_.size();
        std::memcpy(record.data(), &length, sizeof length);
        return record + text_;
    }

private:
    std::string text_;
};

// Reads from borrowed memory, which must outlive it. at_ never passes size_, so the subtractions
// in the checks can't wrap.
class Reader {
public:
    Reader(const char* data, std::size_t size) : data_(data), size_(size) {}
    template <class T>
    bool get(T& value) {
        if (size_ - at_ < sizeof(T)) return false;
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool get_string(std::string& s) {
        std::uint64_t length = 0;
        // Compared with the bytes left rather than added to at_, where a huge length could
        // overflow.
        if (!get(length) || length > size_ - at_) return false;
        s.assign(data_ + at_, length);
        at_ += length;
        return true;
    }
    bool finished() const { return at_ == size_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

std::string encode_claim(std::uint64_t index) {
    Writer w;
    w.put(WireKind::claimed);
    w.put(index);
    return w.finish();
}

// The order of fields here must match decode_record exactly, as nothing in the record names them.
// The two paths aren't sent; the index stands for the pair.
std::string encode_result(std::uint64_t index, const PairResult& result) {
    Writer w;
    w.put(WireKind::result);
    w.put(index);
    w.put_string(result.error);
    w.put<std::uint64_t>(result.notes.size());
    for (const std::string& note : result.notes) w.put_string(note);
    w.put(result.width);
    w.put(result.height);
    w.put(result.block_size);
    // Four flags share one byte: a video with chroma scores gives 1 | 4 = 5.
    w.put<std::uint8_t>((result.sequence ? 1 : 0) | (result.colour ? 2 : 0) | (result.chroma ? 4 : 0) | (result.jpeg_y ? 8 : 0));
    w.put_string(result.reference_range);
    w.put_string(result.coded_range);
    w.put<std::uint64_t>(result.frames.size());
    // Copies the whole struct as bytes, which works only while FrameScore holds plain numbers and
    // no pointers, strings or vectors.
    for (const FrameScore& frame : result.frames) w.put(frame);
    return w.finish();
}

// False means the record isn't complete yet: the buffer is untouched, and the caller can append
// more bytes and call again. True means one record was removed, and malformed must be checked
// before using the outputs.
bool decode_record(std::string& buffer, WireKind& kind, std::uint64_t& index, PairResult& result, bool& malformed) {
    malformed = false;
    std::uint64_t length = 0;
    if (buffer.size() < sizeof length) return false;
    std::memcpy(&length, buffer.data(), sizeof length);
    // The size test above makes this subtraction valid; adding 8 to a huge length could wrap and
    // pass.
    if (buffer.size() - sizeof length < length) return false;
    Reader r(buffer.data() + sizeof length, length);
    std::uint64_t notes = 0, frames = 0;
    std::uint8_t sequence = 0;
    bool ok = r.get(kind) && r.get(index);
    if (ok && kind == WireKind::result) {
        // Each note takes at least its 8-byte length, so a count above the record's length can't
        // be true. Checking it before the allocation below keeps a damaged count from asking for
        // huge memory.
        ok = r.get_string(result.error) && r.get(notes) && notes <= length;
        result.notes.assign(ok ? notes : 0, std::string());
        for (std::string& note : result.notes) ok = ok && r.get_string(note);
        ok = ok && r.get(result.width) && r.get(result.height) && r.get(result.block_size) && r.get(sequence) &&
             r.get_string(result.reference_range) && r.get_string(result.coded_range) && r.get(frames) &&
             frames <= length / sizeof(FrameScore);
        result.sequence = (sequence & 1) != 0;
        result.colour = (sequence & 2) != 0;
        result.chroma = (sequence & 4) != 0;
        result.jpeg_y = (sequence & 8) != 0;
        // Bounded in the same way by how many whole frames the record could hold; after any
        // failure the list is left empty.
        result.frames.assign(ok ? frames : 0, FrameScore{});
        for (FrameScore& frame : result.frames) ok = ok && r.get(frame);
    } else if (ok && kind != WireKind::claimed) {
        ok = false;
    }
    // Bytes left over count as malformed too, since they mean the two ends disagree about the
    // fields.
    malformed = !ok || !r.finished();
    // Removed even when malformed, so the next record starts at the front. This comes last because
    // the reader points into the buffer.
    buffer.erase(0, sizeof length + length);
    return true;
}
