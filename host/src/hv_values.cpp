// Host values: creation, class tests, element access, destruction, and the value logs.
#include <algorithm>
#include <cstring>
#include <map>

#include "host_control.h"
#include "hv.h"
#include "host_error.h"

struct hvValue {
    host_control::ValueContent content;
    std::uint64_t serial = 0;
    std::string origin;  // who made it, as the value logs show it
};

namespace {

struct ValueState {
    std::map<const hvValue*, std::uint64_t> live;  // every value not yet destroyed
    std::vector<host_control::ValueEvent> created;
    std::vector<host_control::ValueEvent> destroyed;
    std::uint64_t next_serial = 1;
    std::size_t invalid_destroys = 0;
    int string_creations_until_failure = 0;  // 0: no failure planned
};

ValueState& state() {
    static ValueState s;
    return s;
}

bool is_live(hvArray value) { return value != nullptr && state().live.count(value) != 0; }

std::string text_of(const hvValue& value) {
    return value.content.kind == host_control::ValueContent::Kind::text ? value.content.text : std::string();
}

hvArray track(host_control::ValueContent content, const std::string& origin) {
    auto* value = new hvValue{std::move(content), state().next_serial++, origin};
    state().live.emplace(value, value->serial);
    state().created.push_back({value->serial, origin, text_of(*value)});
    return value;
}

std::size_t element_count(const hvValue& value) {
    switch (value.content.kind) {
    case host_control::ValueContent::Kind::logical: return value.content.logicals.size();
    case host_control::ValueContent::Kind::number: return value.content.numbers.size();
    case host_control::ValueContent::Kind::text: return value.content.text.size();
    }
    return 0;
}

}  // namespace

namespace host_control {

ValueContent ValueContent::logical(std::vector<hvLogical> elements) {
    ValueContent content;
    content.kind = Kind::logical;
    content.logicals = std::move(elements);
    return content;
}

ValueContent ValueContent::number(std::vector<double> elements) {
    ValueContent content;
    content.kind = Kind::number;
    content.numbers = std::move(elements);
    return content;
}

ValueContent ValueContent::string(std::string text) {
    ValueContent content;
    content.kind = Kind::text;
    content.text = std::move(text);
    return content;
}

void reset_values() {
    state().created.clear();
    state().destroyed.clear();
    state().invalid_destroys = 0;
    state().string_creations_until_failure = 0;
}

hvArray make_value(const ValueContent& content) { return track(content, "host"); }

void set_origin(hvArray value, const std::string& origin) {
    if (!is_live(value)) return;
    value->origin = origin;
    for (auto event = state().created.rbegin(); event != state().created.rend(); ++event) {
        if (event->serial != value->serial) continue;
        event->origin = origin;
        break;
    }
}

std::uint64_t serial_of(hvArray value) { return is_live(value) ? value->serial : 0; }
const std::vector<ValueEvent>& created_values() { return state().created; }
const std::vector<ValueEvent>& destroyed_values() { return state().destroyed; }
std::size_t live_values() { return state().live.size(); }
std::size_t invalid_destroys() { return state().invalid_destroys; }
void fail_string_creation_at(int call) { state().string_creations_until_failure = call; }

}  // namespace host_control

extern "C" {

hvArray hvCreateString(const char* text) {
    int& countdown = state().string_creations_until_failure;
    if (countdown > 0 && --countdown == 0)
        throw HostError("Quillon:nomem", "Out of memory while making a text value.");
    return track(host_control::ValueContent::string(text != nullptr ? text : ""), "hvCreateString");
}

hvArray hvCreateLogicalArray(const hvLogical* elements, std::size_t count) {
    std::vector<hvLogical> copy(elements, elements + (elements != nullptr ? count : 0));
    return track(host_control::ValueContent::logical(std::move(copy)), "hvCreateLogicalArray");
}

hvArray hvCreateDoubleArray(const double* elements, std::size_t count) {
    std::vector<double> copy(elements, elements + (elements != nullptr ? count : 0));
    return track(host_control::ValueContent::number(std::move(copy)), "hvCreateDoubleArray");
}

bool hvIsLogical(hvArray value) {
    return is_live(value) && value->content.kind == host_control::ValueContent::Kind::logical;
}

bool hvIsNumeric(hvArray value) {
    return is_live(value) && value->content.kind == host_control::ValueContent::Kind::number;
}

bool hvIsText(hvArray value) {
    return is_live(value) && value->content.kind == host_control::ValueContent::Kind::text;
}

bool hvIsEmpty(hvArray value) { return !is_live(value) || element_count(*value) == 0; }

std::size_t hvGetNumberOfElements(hvArray value) { return is_live(value) ? element_count(*value) : 0; }

hvLogical* hvGetLogicals(hvArray value) {
    if (!hvIsLogical(value) || value->content.logicals.empty()) return nullptr;
    return value->content.logicals.data();
}

double hvGetScalar(hvArray value) {
    if (hvIsNumeric(value) && !value->content.numbers.empty()) return value->content.numbers.front();
    if (hvIsLogical(value) && !value->content.logicals.empty()) return value->content.logicals.front();
    return 0.0;
}

int hvGetString(hvArray value, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 1;
    if (!hvIsText(value)) {
        buffer[0] = '\0';
        return 1;
    }
    const std::string& text = value->content.text;
    std::size_t copied = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return copied == text.size() ? 0 : 1;
}

void hvDestroyArray(hvArray value) {
    if (value == nullptr) return;
    auto found = state().live.find(value);
    if (found == state().live.end()) {
        ++state().invalid_destroys;  // a double or foreign destroy: counted, never freed twice
        return;
    }
    state().destroyed.push_back({value->serial, value->origin, text_of(*value)});
    state().live.erase(found);
    delete value;
}

}
