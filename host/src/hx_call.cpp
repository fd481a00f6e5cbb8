// Calling host functions by name: "isdeployed", "sarvroot", "quillonroot", "fullfile", "onaxgetpref".
#include <functional>
#include <map>

#include "host_control.h"
#include "hx.h"
#include "hx_state.h"

HxState& hx_state() {
    static HxState s;
    return s;
}

namespace {

using Inputs = std::vector<hvArray>;
using HostFunction = std::function<hvArray(const Inputs&)>;

std::string text_input(const Inputs& inputs, std::size_t index, const char* function) {
    if (index >= inputs.size() || !hvIsText(inputs[index]))
        hxErrMsgIdAndTxt("Quillon:invalidInput", "%s expects a text input.", function);
    std::string text(hvGetNumberOfElements(inputs[index]) + 1, '\0');
    hvGetString(inputs[index], text.data(), text.size());
    text.pop_back();
    return text;
}

// The host's file-name form: parts joined with '/', doubled separators and "/./" removed.
std::string normalise_path(const std::string& joined) {
    std::string path;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        char c = joined[i];
        if (c == '/' && !path.empty() && path.back() == '/') continue;
        if (c == '.' && !path.empty() && path.back() == '/' && (i + 1 == joined.size() || joined[i + 1] == '/')) {
            ++i;  // skip "./"
            continue;
        }
        path += c;
    }
    return path;
}

hvArray full_file(const Inputs& inputs) {
    std::string joined;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (i > 0) joined += '/';
        joined += text_input(inputs, i, "fullfile");
    }
    return hvCreateString(normalise_path(joined).c_str());
}

hvArray preference(const Inputs& inputs) {
    std::string name = text_input(inputs, 0, "onaxgetpref");
    if (name != "UseVREL")
        hxErrMsgIdAndTxt("Quillon:onaxgetpref:unknownPreference", "There is no preference %s.", name.c_str());
    return host_control::make_value(hx_state().preference);
}

const std::map<std::string, HostFunction>& host_functions() {
    static const std::map<std::string, HostFunction> table = {
        {"isdeployed",
         [](const Inputs&) {
             hvLogical deployed = hx_state().deployed ? 1 : 0;
             return hvCreateLogicalArray(&deployed, 1);
         }},
        {"sarvroot", [](const Inputs&) { return hvCreateString(hx_state().sarv_root.c_str()); }},
        {"quillonroot", [](const Inputs&) { return hvCreateString(hx_state().quillon_root.c_str()); }},
        {"fullfile", full_file},
        {"onaxgetpref", preference},
    };
    return table;
}

std::string describe(hvArray value) {
    if (!hvIsText(value)) return "<value>";
    std::string text(hvGetNumberOfElements(value) + 1, '\0');
    hvGetString(value, text.data(), text.size());
    text.pop_back();
    return text;
}

}  // namespace

namespace host_control {

void reset_calls() { hx_state() = HxState(); }
void set_deployed(bool deployed) { hx_state().deployed = deployed; }
void set_sarv_root(const std::string& root) { hx_state().sarv_root = root; }
void set_quillon_root(const std::string& root) { hx_state().quillon_root = root; }
void set_preference(const ValueContent& value) { hx_state().preference = value; }
void set_raising_function(const std::string& name) { hx_state().raising_function = name; }
const std::vector<HostCall>& host_calls() { return hx_state().calls; }
const std::vector<HostMessage>& errors() { return hx_state().errors; }
const std::vector<HostMessage>& warnings() { return hx_state().warnings; }

std::size_t count_calls(const std::string& name) {
    std::size_t count = 0;
    for (const auto& call : hx_state().calls) count += call.name == name ? 1 : 0;
    return count;
}

}  // namespace host_control

extern "C" {

int hxCallQuillon(int outputCount, hvArray* outputs, int inputCount, hvArray* inputs, const char* name) {
    std::string function = name != nullptr ? name : "";
    Inputs given;
    for (int i = 0; i < inputCount && inputs != nullptr; ++i) given.push_back(inputs[i]);

    host_control::HostCall call{function, outputCount, {}};
    for (hvArray input : given) call.inputs.push_back(describe(input));
    hx_state().calls.push_back(call);

    auto found = host_functions().find(function);
    if (found == host_functions().end())
        hxErrMsgIdAndTxt("Quillon:UndefinedFunction", "Undefined function '%s'.", function.c_str());
    if (function == hx_state().raising_function)
        hxErrMsgIdAndTxt("Quillon:hostFunctionFailed", "The host function %s failed.", function.c_str());
    if (outputCount < 0 || (outputCount > 0 && outputs == nullptr) || inputCount < 0)
        hxErrMsgIdAndTxt("Quillon:badCall", "Bad argument counts in a call of %s.", function.c_str());

    for (int i = 0; i < outputCount; ++i) {
        outputs[i] = found->second(given);
        host_control::set_origin(outputs[i], function);
    }
    return 0;
}

}
