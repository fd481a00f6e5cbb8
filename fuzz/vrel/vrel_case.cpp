/*
 * Turns arbitrary bytes into a run of up to 24 operations on four slots of ZkVrel objects, inside
 * a simulated host whose answers and faults the same bytes choose. HostModel mirrors those
 * answers, and each Slot keeps what they implied when its object was made, so every result can be
 * compared with a prediction. After each operation the host's values, memory blocks and library
 * loads are checked as well, and the first broken rule ends the run with its text. The host's
 * state is global to the process, so a case resets it before reading any input.
 */
#include "vrel_case.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "host_control.h"
#include "host_error.h"
#include "ippzk_stub.h"
#include "vrel_host_setup.h"
#include "zkvrel.h"

namespace hc = host_control;

namespace {

constexpr std::size_t object_slots = 4;
constexpr int max_operations = 24;
constexpr std::size_t line_capacity = 1024;  // the version line and its terminator
const std::string library_name = "libippzkonax.dll";
const std::string disabled_line = "Library " + library_name + " was disabled.";
const std::string not_loaded_line = "Library " + library_name + " could not be loaded.";
const std::string unknown_text = "Unknown error occurred in VREL.";
// take_host_faults picks from this list with a literal modulus of 5, so the two must change
// together.
const char* const host_functions[] = {"isdeployed", "sarvroot", "quillonroot", "fullfile", "onaxgetpref"};

// What the case expects of one object.
struct Slot {
    std::unique_ptr<ZkVrel> object;
    // Decided when the object is made and passed on by copies; later changes to the host's answers
    // leave it alone. It and client mean something only while object is set.
    bool enabled = false;
    client_tag client = IMAGES_CLIENT;
};

// The host's answers as the case last set them, for the enabled decision of new objects.
struct HostModel {
    // Presence alone counts: the variable set to an empty text or to "0" still switches the images
    // client off.
    bool switch_present = false;
    bool preference_true = false;
    bool feature_on = false;
    std::size_t root_length = 0;  // of the root the images client is given: sarvroot's when deployed
};

// Only the first element decides, and the two kinds differ: a logical must be exactly 1, while a
// number need only be non-zero. So logical {2} counts as false, but number {2.0} and a NaN count
// as true. Empty arrays and strings never do.
hc::ValueContent take_preference(ByteReader& in, bool& counts_as_true) {
    static const double numbers[] = {0.0, -0.0, 1.0, 2.0, -1.0, NAN, INFINITY, 5e-324, 1e308};
    switch (in.byte() % 3) {
        case 0: {
            std::vector<hvLogical> elements(static_cast<std::size_t>(in.in_range(0, 40)));
            for (hvLogical& e : elements) e = in.byte() < 128 ? static_cast<hvLogical>(in.byte() & 1) : in.byte();
            counts_as_true = !elements.empty() && elements[0] == 1;
            return hc::ValueContent::logical(elements);
        }
        case 1: {
            std::vector<double> elements(static_cast<std::size_t>(in.in_range(0, 8)));
            for (double& e : elements) e = in.flag() ? numbers[in.byte() % (sizeof numbers / sizeof numbers[0])] : in.raw<double>();
            counts_as_true = !elements.empty() && elements[0] != 0.0;
            return hc::ValueContent::number(elements);
        }
        default:
            counts_as_true = false;
            return hc::ValueContent::string(in.text(600));
    }
}

// A host root: one of the laid-out roots, one padded past the path buffer, or any text.
std::string take_root(ByteReader& in) {
    const VrelRoots& roots = vrel_roots();
    switch (in.byte() % 5) {
        case 0: return roots.full;
        case 1: return roots.noversion;
        case 2: {
            // Both pieces leave the path naming the same folder and only make it longer: 200
            // repeats add 400 characters. That separates failures caused by length from those
            // caused by a wrong folder.
            std::string padded = roots.full;
            const long long repeats = in.in_range(0, 200);
            const std::string piece = in.flag() ? "/." : "//";
            for (long long i = 0; i < repeats; ++i) padded += piece;
            return padded;
        }
        case 3: return std::string(static_cast<std::size_t>(in.in_range(0, 1200)), 'r');
        default: return in.text(1200);
    }
}

std::string take_symbol(ByteReader& in) {
    static const char* const names[] = {"ippGetStatusString", "ippSetNumThreads", "ippiGetLibVersion", "ippsAdd_32f",
                                        "zkStubSetNumThreadsCalls", "ippGetNumThreads", "noSuchEntry", ""};
    if (in.byte() < 220) return names[in.byte() % (sizeof names / sizeof names[0])];
    return in.text(300);
}

IppStatus take_status(ByteReader& in) {
    static const IppStatus statuses[] = {0, ippStsSizeErr, ippStsNullPtrErr, ippStsSaturated, 1, -1, INT_MIN, INT_MAX};
    if (in.byte() < 200) return statuses[in.byte() % (sizeof statuses / sizeof statuses[0])];
    return in.raw<IppStatus>();
}

// Faults of the host that stay armed until they strike or are replaced.
void take_host_faults(ByteReader& in) {
    // Each byte is drawn whether or not it arms a fault. A value of 7 makes host_functions[2],
    // quillonroot, the raising one; 40 and above selects none of the five.
    const std::uint8_t raising = in.byte();
    hc::set_raising_function(raising < 40 ? host_functions[raising % 5] : "");
    const std::uint8_t strings = in.byte();
    hc::fail_string_creation_at(strings < 40 ? 1 + strings % 6 : 0);
    // This fault can only be armed here, whereas the other three settings are replaced on every
    // call.
    if (in.byte() < 20) hc::fail_next_calloc();
    const std::uint8_t nulls = in.byte();
    hc::return_null_handles_with_success(nulls < 20 ? 1 + nulls % 3 : 0);
}

void take_host_answers(ByteReader& in, HostModel& model) {
    switch (in.byte() % 3) {
        case 0: unsetenv("ONAX_VREL_OFF"); break;
        case 1: setenv("ONAX_VREL_OFF", "", 1); break;
        default: setenv("ONAX_VREL_OFF", in.flag() ? "0" : "1", 1); break;
    }
    // Read back from the environment, so that the model follows what the object will find there.
    model.switch_present = std::getenv("ONAX_VREL_OFF") != nullptr;
    hc::set_preference(take_preference(in, model.preference_true));
    // Both roots are drawn whatever the flag says, and kept in locals because the model needs the
    // length of the one in force.
    const bool deployed = in.flag();
    const std::string sarv_root = take_root(in);
    const std::string quillon_root = take_root(in);
    hc::set_deployed(deployed);
    hc::set_sarv_root(sarv_root);
    hc::set_quillon_root(quillon_root);
    model.root_length = std::strlen((deployed ? sarv_root : quillon_root).c_str());  // the host text ends at a NUL
    model.feature_on = in.flag();
    hc::set_feature_enabled("ippNov", model.feature_on);
    hc::set_thread_count(in.flag() ? in.raw<std::uint64_t>() : static_cast<std::uint64_t>(in.in_range(0, 64)));
    const VrelRoots& roots = vrel_roots();
    switch (in.byte() % 4) {
        case 0: hc::set_library_folder(roots.full_folder); break;
        case 1: hc::set_library_folder(roots.noversion_folder); break;
        case 2: hc::set_library_folder(""); break;
        default: hc::set_library_folder(in.text(400)); break;
    }
}

// The environment switch and the preference matter to the images client alone; the other client
// follows the feature flag. Must be called with the answers in force when the object is
// constructed.
bool expected_enabled(client_tag client, const HostModel& model) {
    if (client == IMAGES_CLIENT) return !model.switch_present && model.preference_true;
    return model.feature_on;
}

// Takes over the value and destroys it, so the caller must not use it again; without that,
// host_balance would report it as left alive. The extra character makes room for the terminator
// and is dropped afterwards.
std::string take_text(hvArray value) {
    std::string text(hvGetNumberOfElements(value) + 1, '\0');
    hvGetString(value, text.data(), text.size());
    text.pop_back();
    hvDestroyArray(value);
    return text;
}

// Nothing of the host may be left over or released twice between operations.
std::string host_balance() {
    if (hc::live_values() != 0) return "a host value was left alive";
    if (hc::invalid_destroys() != 0) return "a host value was destroyed that was not alive";
    if (hc::live_blocks() != 0) return "a host memory block was left allocated";
    if (hc::invalid_frees() != 0) return "a host memory block was freed that was not allocated";
    return {};
}

// Loads since `first`: each asks for the library's own file, never for a path cut by the
// 260-character buffer, and a root that does not fit that buffer leads to no load under it.
std::string check_new_loads(std::size_t first, const HostModel& model) {
    // Judged against the current answers of the host, so this has to run after each operation,
    // before another one changes the root.
    for (std::size_t i = first; i < hc::loads().size(); ++i) {
        const std::string& requested = hc::loads()[i].requested;
        // The length is compared first because the subtraction below would wrap around for a
        // shorter request. A path cut at its end loses the last characters of the file name and so
        // fails the suffix comparison.
        if (requested.size() < library_name.size() ||
            requested.compare(requested.size() - library_name.size(), library_name.size(), library_name) != 0)
            return "a load asked for a cut path: " + requested;
        // The bare file name is accepted whatever the root. Otherwise a root as long as the buffer
        // already leaves no room for a terminator, hence >= and not >.
        if (requested != library_name && model.root_length >= ZkVrel::pathCapacity)
            return "a load under a root too long for the path buffer: " + requested;
    }
    return {};
}

std::string check_status(Slot& slot, IppStatus status) {
    // Counts taken before the call let the checks below demand exactly one new report, not merely
    // that some report exists.
    const std::size_t errors = hc::errors().size(), warnings = hc::warnings().size();
    bool raised = false;
    std::string identifier, text;
    try {
        slot.object->vrelCheckStatus(status);
    } catch (const HostError& error) {
        raised = true;
        identifier = error.identifier();
        text = error.text();
    }
    // Only zero is silent: a positive status such as 1 must be reported just like a negative one.
    if (status == 0) {
        if (raised || hc::errors().size() != errors || hc::warnings().size() != warnings)
            return "status 0 was reported";
        return {};
    }
    // The client decides the channel as well as the prefix. For the images client the report
    // arrives as an exception, which supplies the identifier and text; for the other one the call
    // must return normally and both are read from the newest warning.
    const std::string prefix = slot.client == IMAGES_CLIENT ? "images" : "ulmar";
    if (slot.client == IMAGES_CLIENT) {
        if (!raised || hc::errors().size() != errors + 1) return "a non-zero status raised no host error";
    } else {
        if (raised || hc::warnings().size() != warnings + 1) return "a non-zero status gave no single host warning";
        identifier = hc::warnings().back().identifier;
        text = hc::warnings().back().text;
    }
    if (identifier != prefix + ":zkvrel:vrelError" && identifier != prefix + ":zkvrel:unknownVrelError")
        return "status report with identifier " + identifier;
    // A disabled object has no library to ask for a status text, so only the unknown-error report
    // is acceptable from it.
    if (!slot.enabled && identifier != prefix + ":zkvrel:unknownVrelError")
        return "a disabled object reported library texts";
    if (identifier == prefix + ":zkvrel:unknownVrelError" && text != unknown_text)
        return "the unknown-error report has the text " + text;
    if (text.empty()) return "a status report without text";
    return {};
}

// A null expected_line means the exact version line is not known; the fixed explanatory lines and
// the length limit are still checked.
std::string check_info(Slot& slot, const std::string* expected_line) {
    const std::size_t loads = hc::loads().size();
    hvArray info = nullptr;
    bool described = false;
    try {
        described = slot.object->getLibraryInfo(&info);
    } catch (const HostError&) {
        return {};  // a failing host value or host function: nothing to look at but the balance
    }
    if (info == nullptr) return "no host string was stored";
    // Done before any of the checks, so that every return below leaves the host value released.
    const std::string line = take_text(info);
    // The capacity includes the terminator, so the longest line allowed has 1023 characters.
    if (line.size() >= line_capacity) return "the line does not fit in its block";
    if (!slot.enabled) {
        if (line != disabled_line || described) return "a disabled object's line is: " + line;
        if (hc::loads().size() != loads) return "a disabled object tried to load the library";
        return {};
    }
    // An enabled object that reports no description has one permitted excuse, the line saying the
    // library could not be loaded.
    if (!described && line != not_loaded_line) return "an explanatory line reads: " + line;
    if (described && (line == not_loaded_line || line == disabled_line)) return "an explanatory line counted as described";
    if (expected_line != nullptr && described && line != *expected_line)
        return "version line \"" + line + "\" instead of \"" + *expected_line + "\"";
    return {};
}

// Gives the object's library a new version record and checks the line made from it.
std::string check_version_record(Slot& slot, ByteReader& in) {
    void* entry = nullptr;
    try {
        entry = slot.object->getMethodPointer("zkStubSetLibVersion");
    } catch (const HostError&) {
        return {};
    }
    // Braces evaluate their elements from left to right, so the same bytes always give the same
    // three texts.
    std::array<std::string, 3> texts = {in.text(3000), in.text(3000), in.text(3000)};
    for (std::string& t : texts) t = t.c_str();  // a text ends at its first NUL
    const std::uint8_t nulls = in.byte();
    IppLibraryVersion record{};
    record.major = in.raw<int>();
    record.minor = in.raw<int>();
    record.majorBuild = in.raw<int>();
    record.build = in.raw<int>();
    // Every byte of the field may be non-zero, so it must not be treated as a terminated string.
    for (char& c : record.targetCpu) c = static_cast<char>(in.byte());
    // Bits 0 to 2 each replace one text by null: a value of 5 removes Name and BuildDate and keeps
    // Version. The pointers lead into texts, which must therefore stay unchanged until the check
    // is over.
    record.Name = nulls & 1 ? nullptr : texts[0].c_str();
    record.Version = nulls & 2 ? nullptr : texts[1].c_str();
    record.BuildDate = nulls & 4 ? nullptr : texts[2].c_str();
    // Without the entry point the record cannot be installed, so only the general rules for the
    // line apply.
    if (entry == nullptr) return check_info(slot, nullptr);
    reinterpret_cast<zkStubSetLibVersion_fn>(entry)(&record);

    // The line the published format gives for this record (null texts are left unchecked).
    char cpu[sizeof record.targetCpu + 1] = {};
    // The copy has one more byte than the field and starts zeroed, which guarantees a terminator
    // for the %s-style conversion below.
    std::memcpy(cpu, record.targetCpu, sizeof record.targetCpu);
    char expected[line_capacity];
    std::snprintf(expected, sizeof expected, "%-8s %-15s %d.%d.%d.%-3d %-4s %s", texts[0].c_str(), texts[1].c_str(),
                  record.major, record.minor, record.majorBuild, record.build, cpu, texts[2].c_str());
    const std::string line = expected;
    return check_info(slot, (nulls & 7) == 0 ? &line : nullptr);
}

std::string check_lookup(Slot& slot, const std::string& name) {
    const std::size_t loads = hc::loads().size();
    void* address = nullptr;
    try {
        address = slot.object->getMethodPointer(name.c_str());
    } catch (const HostError&) {
        // An armed fault may strike during any lookup, so an exception is a legitimate outcome;
        // the caller still checks the balance afterwards.
        return {};
    }
    // Both halves matter: an object that loads the library and then returns null would still break
    // the rule for disabled objects.
    if (!slot.enabled && (address != nullptr || hc::loads().size() != loads))
        return "a disabled object loaded or found something";
    if (address != nullptr && hc::open_libraries() == 0) return "an address was handed out with no library loaded";
    if (address != nullptr && name == "ippsAdd_32f") {
        // The address must lead into the loaded library: use it.
        const float a[3] = {1.0f, 2.0f, 3.0f}, b[3] = {0.5f, 0.25f, 0.125f};
        // The inputs and sums are exact in binary, 3.0 + 0.125 = 3.125, so comparing with != needs
        // no tolerance.
        float sum[3] = {};
        if (reinterpret_cast<ippsAdd_32f_fn>(address)(a, b, sum, 3) != 0 || sum[2] != 3.125f)
            return "the looked-up entry point did not work";
    }
    return {};
}

std::string run_operations(ByteReader& in, std::array<Slot, object_slots>& slots, HostModel& model) {
    const int operations = static_cast<int>(in.in_range(1, max_operations));
    // The run also ends when the input is used up, so a short input performs fewer operations than
    // it asked for.
    for (int step = 0; step < operations && !in.empty(); ++step) {
        const std::size_t loads_before = hc::loads().size();
        const std::uint8_t op = in.byte();
        // Both slot bytes are drawn for every operation, even one that needs no source, which
        // keeps the layout of the input uniform.
        Slot& target = slots[in.byte() % object_slots];
        Slot& source = slots[in.byte() % object_slots];
        std::string failure;
        switch (op % 10) {
            case 0:
            case 1: {  // make an object in place of whatever the slot held
                const client_tag client = in.flag() ? BLOCKS_CLIENT : IMAGES_CLIENT;
                // The old object goes first, so a constructor that throws leaves the slot empty;
                // client and enabled are then stale, and every other operation tests object before
                // using them.
                target.object.reset();
                try {
                    target.object = std::make_unique<ZkVrel>(client);
                    target.client = client;
                    target.enabled = expected_enabled(client, model);
                } catch (const HostError&) {
                }
                break;
            }
            case 2:  // copy construction
                if (source.object != nullptr && &source != &target) {
                    // The copy is complete before the old object in the target is destroyed, so
                    // both exist for a moment. No handler surrounds this: a host error thrown
                    // while copying would leave the whole case.
                    target.object = std::make_unique<ZkVrel>(*source.object);
                    target.client = source.client;
                    target.enabled = source.enabled;
                }
                break;
            case 3:  // assignment, self-assignment included
                // The decision is copied from the source, not worked out again from the model,
                // because the host's answers may have changed since the source was made.
                if (source.object != nullptr && target.object != nullptr) {
                    *target.object = *source.object;
                    target.client = source.client;
                    target.enabled = source.enabled;
                }
                break;
            case 4: target.object.reset(); break;
            case 5:
                if (target.object != nullptr) failure = check_lookup(target, take_symbol(in));
                break;
            case 6:
                if (target.object != nullptr) failure = check_status(target, take_status(in));
                break;
            case 7:
                if (target.object != nullptr) failure = check_info(target, nullptr);
                break;
            case 8:
                if (target.object != nullptr) failure = check_version_record(target, in);
                break;
            default:
                // Objects already in the slots live through this change, which is how lookups and
                // reports get exercised under answers other than those they were made with.
                if (in.flag()) take_host_faults(in);
                else take_host_answers(in, model);
                break;
        }
        // Operations that only create, copy or destroy objects have no check of their own and rely
        // on these two.
        if (failure.empty()) failure = host_balance();
        if (failure.empty()) failure = check_new_loads(loads_before, model);
        if (!failure.empty()) return "operation " + std::to_string(step) + ": " + failure;
    }
    return {};
}

}  // namespace

std::string run_vrel_case(const std::uint8_t* data, std::size_t size) {
    // Records and host settings outlive a case, so without both resets the result would depend on
    // the cases run before it in the same process.
    reset_library_records();
    hc::reset();
    ByteReader in(data, size);
    HostModel model;
    take_host_answers(in, model);
    take_host_faults(in);

    // Owned here and not by run_operations, so that objects still alive after the last operation,
    // or after a failure, can be destroyed in a chosen order.
    std::array<Slot, object_slots> slots;
    std::string failure = run_operations(in, slots, model);
    // Destroy what is left, in an order the input chooses.
    const std::uint8_t order = in.byte();
    // Rotates the starting slot: a byte of 6 destroys slots 2, 3, 0 and 1 in turn.
    for (std::size_t i = 0; i < object_slots; ++i) slots[(i + order) % object_slots].object.reset();
    // The environment belongs to the process, so the switch must not stay set for the next case.
    unsetenv("ONAX_VREL_OFF");
    // The final checks must follow the destruction above, since objects in the slots may still
    // hold the library. An earlier failure is kept, because it lies closer to the cause.
    if (failure.empty()) failure = host_balance();
    if (failure.empty() && hc::open_libraries() != 0) failure = "a library stayed loaded after every object went";
    if (failure.empty() && hc::unloads().size() > hc::loads().size()) failure = "more unloads than loads";
    return failure;
}
