// The text, JSON and CSV forms of the results, and the escapes each form needs.
#include "writers.h"

#include <cmath>
#include <string>

namespace {

// The text form prints the numbers as zomi does: factor lines "factorK: %14.10f, weighted:
// %11.8f" and the score line "ZOMI = %11.8f".
constexpr char factor_line[] = "factor%d: %14.10f, weighted: %11.8f\n";
constexpr char score_line[] = "ZOMI = %11.8f\n";
// The names of the colour-difference planes in every form, Cb then Cr.
constexpr const char* chroma_names[2] = {"cb", "cr"};
constexpr const char* chroma_labels[2] = {"Cb", "Cr"};
// Where a colour JPEG's grey came from under --jpeg-y, in every form.
constexpr char jpeg_y_label[] = "JPEG Y channel";
constexpr char chroma_not_scored_line[] = "chroma: not scored (a colour picture; --chroma scores it)\n";

// A side's luma range in words: a Y4M side's own, "full" for every other format's grey.
std::string range_words(const std::string& range) {
    if (range.empty()) return "full";
    return range == "limited" ? "limited (expanded to full)" : range;
}

// A number that reads back as the same double; JSON has no NaN or infinity, so those are null.
std::string exact_number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class TextWriter : public ResultWriter {
public:
    explicit TextWriter(std::FILE* out) : out_(out) {}
    void write(const PairResult& result) override {
        if (!result.error.empty()) return;
        if (written_++ > 0) std::fputc('\n', out_);
        std::fprintf(out_, "%s against %s: %d x %d, block size %d", result.coded.c_str(), result.reference.c_str(),
                     result.width, result.height, result.block_size);
        if (result.jpeg_y) std::fprintf(out_, ", grey from the %s", jpeg_y_label);
        if (!result.sequence) {
            std::fputc('\n', out_);
            print_range(result);
            print_factors(result.frames[0]);
            print_chroma(result, result.frames[0]);
            return;
        }
        std::fprintf(out_, ", %zu frames\n", result.frames.size());
        print_range(result);
        for (std::size_t f = 0; f < result.frames.size(); ++f) {
            std::fprintf(out_, "frame %zu: ", f + 1);
            std::fprintf(out_, score_line, result.frames[f].score);
            // With --chroma, the frame's Cb and Cr scores on lines of their own.
            for (int c = 0; c < 2 && result.chroma; ++c) {
                std::fprintf(out_, "frame %zu: %s ", f + 1, chroma_labels[c]);
                std::fprintf(out_, score_line, result.frames[f].chroma[c].score);
            }
        }
        std::fprintf(out_, "mean:\n");
        print_factors(mean_over_frames(result));
        print_chroma(result, mean_over_frames(result));
        const std::size_t lowest = lowest_frame(result);
        std::fprintf(out_, "minimum at frame %zu: ", lowest + 1);
        std::fprintf(out_, score_line, result.frames[lowest].score);
    }

private:
    // Y4M inputs: the luma range of each side, on the line after the pair's.
    void print_range(const PairResult& result) {
        if (result.reference_range.empty() && result.coded_range.empty()) return;
        std::fprintf(out_, "luma range: reference %s, coded %s\n", range_words(result.reference_range).c_str(),
                     range_words(result.coded_range).c_str());
    }
    void print_factors(const PlaneScore& frame, const char* label = nullptr) {
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            if (label != nullptr) std::fprintf(out_, "%s ", label);
            std::fprintf(out_, factor_line, k + 1, frame.factors[k], frame.weighted[k]);
        }
        if (label != nullptr) std::fprintf(out_, "%s ", label);
        std::fprintf(out_, score_line, frame.score);
    }
    // The Cb and Cr scores after the grey ones, or the line saying a colour pair's chroma was not scored.
    void print_chroma(const PairResult& result, const FrameScore& frame) {
        if (result.chroma) {
            for (int c = 0; c < 2; ++c) print_factors(frame.chroma[c], chroma_labels[c]);
        } else if (result.colour) {
            std::fputs(chroma_not_scored_line, out_);
        }
    }
    std::FILE* out_;
    int written_ = 0;
};

// The length of the well-formed UTF-8 sequence at the start of `bytes` (shortest form, no
// surrogates, at most U+10FFFF), or 0 when it does not start with one.
std::size_t utf8_sequence(const unsigned char* bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (available < length || bytes[1] < low || bytes[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (bytes[k] < 0x80 || bytes[k] > 0xBF) return 0;
    return length;
}

// A JSON string: quotes, backslashes and control characters escaped, UTF-8 as it is. A byte that
// is not part of well-formed UTF-8 (a file name may hold any bytes) becomes the escape \uDCXX,
// XX its value: the lone low surrogate that Python's "surrogateescape" gives the same byte, so
// that os.fsencode() of the string read back is the name's bytes. UTF-8 cannot hold a surrogate,
// so such an escape always stands for a raw byte.
std::string json_string(const std::string& text) {
    std::string quoted = "\"";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = bytes[at];
        const std::size_t length = utf8_sequence(bytes + at, text.size() - at);
        char escape[8];
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
        } else if (byte < 0x20) {
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\udc%02x", byte);
            quoted += escape;
            ++at;
            continue;
        } else {
            quoted.append(text, at, length);
            at += length;
            continue;
        }
        ++at;
    }
    return quoted + "\"";
}

std::string json_numbers(const double* values) {
    std::string list = "[";
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        if (k > 0) list += ", ";
        list += exact_number(values[k]);
    }
    return list + "]";
}

std::string json_range_list(unsigned out_of_range) {
    std::string list = "[";
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
        if ((out_of_range >> k) & 1u) {
            if (list.size() > 1) list += ", ";
            list += std::to_string(k + 1);
        }
    return list + "]";
}

// "factors", "weighted", "score" and "out_of_range" of one plane, as members of an object.
std::string json_plane_members(const PlaneScore& frame, const std::string& indent) {
    return indent + "\"factors\": " + json_numbers(frame.factors) + ",\n" + indent +
           "\"weighted\": " + json_numbers(frame.weighted) + ",\n" + indent + "\"score\": " +
           exact_number(frame.score) + ",\n" + indent + "\"out_of_range\": " + json_range_list(frame.out_of_range);
}

// A frame's grey members, then with --chroma "chroma": {"cb": {...}, "cr": {...}}.
std::string json_frame_members(const PairResult& result, const FrameScore& frame, const char* indent) {
    std::string text = json_plane_members(frame, indent);
    if (!result.chroma) return text;
    const std::string inner = std::string(indent) + "  ";
    text += ",\n" + std::string(indent) + "\"chroma\": {";
    for (int c = 0; c < 2; ++c) {
        text += std::string(c > 0 ? "," : "") + "\n" + inner + "\"" + chroma_names[c] + "\": {\n";
        text += json_plane_members(frame.chroma[c], inner + "  ") + "\n" + inner + "}";
    }
    return text + "\n" + indent + "}";
}

class JsonWriter : public ResultWriter {
public:
    explicit JsonWriter(std::FILE* out) : out_(out) {}
    void begin() override {
        std::fprintf(out_, "{\n  \"schema\": \"zomi-compare\",\n  \"version\": %d,\n  \"results\": [", json_schema_version);
    }
    void write(const PairResult& result) override {
        std::string text = written_++ > 0 ? ",\n    {\n" : "\n    {\n";
        text += "      \"reference\": " + json_string(result.reference) + ",\n";
        text += "      \"coded\": " + json_string(result.coded) + ",\n";
        if (!result.error.empty()) {
            text += "      \"error\": " + json_string(result.error) + "\n    }";
            std::fputs(text.c_str(), out_);
            return;
        }
        text += "      \"width\": " + std::to_string(result.width) + ",\n";
        text += "      \"height\": " + std::to_string(result.height) + ",\n";
        text += "      \"block_size\": " + std::to_string(result.block_size) + ",\n";
        if (!result.reference_range.empty() || !result.coded_range.empty())
            text += "      \"luma_range\": {\"reference\": \"" + (result.reference_range.empty() ? "full" : result.reference_range) +
                    "\", \"coded\": \"" + (result.coded_range.empty() ? "full" : result.coded_range) +
                    "\", \"scored\": \"full\"},\n";
        if (result.jpeg_y) text += std::string("      \"grey\": ") + json_string(jpeg_y_label) + ",\n";
        if (result.colour)
            text += std::string("      \"colour\": true,\n      \"chroma_scored\": ") + (result.chroma ? "true" : "false") + ",\n";
        if (!result.sequence) {
            text += json_frame_members(result, result.frames[0], "      ") + "\n    }";
            std::fputs(text.c_str(), out_);
            return;
        }
        text += "      \"frame_count\": " + std::to_string(result.frames.size()) + ",\n";
        text += "      \"frames\": [";
        for (std::size_t f = 0; f < result.frames.size(); ++f) {
            text += f > 0 ? ",\n        {\n" : "\n        {\n";
            text += "          \"frame\": " + std::to_string(f + 1) + ",\n";
            text += json_frame_members(result, result.frames[f], "          ") + "\n        }";
        }
        text += "\n      ],\n      \"mean\": {\n" + json_frame_members(result, mean_over_frames(result), "        ") + "\n      },\n";
        const std::size_t lowest = lowest_frame(result);
        text += "      \"minimum\": {\n        \"frame\": " + std::to_string(lowest + 1) + ",\n        \"score\": " +
                exact_number(result.frames[lowest].score) + "\n      }\n    }";
        std::fputs(text.c_str(), out_);
    }
    void end() override { std::fputs(written_ > 0 ? "\n  ]\n}\n" : "]\n}\n", out_); }

private:
    std::FILE* out_;
    int written_ = 0;
};

// A CSV field: quoted when it holds a comma, a quote or a line break (RFC 4180).
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The factor numbers out of range, separated by spaces ("3 5"); empty when none is.
std::string csv_range_list(unsigned out_of_range) {
    std::string list;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
        if ((out_of_range >> k) & 1u) {
            if (!list.empty()) list += ' ';
            list += static_cast<char>('1' + k);
        }
    return list;
}

// Columns: the names, frame, size and block size; factors, weighted factors, score and
// out_of_range of the grey plane; "colour" (1 for a colour pair, then "chroma_scored" says
// whether its chroma was scored); with --chroma the same four groups for Cb and for Cr; with
// --jpeg-y "grey"; the error last.
class CsvWriter : public ResultWriter {
public:
    CsvWriter(std::FILE* out, bool chroma, bool grey) : out_(out), chroma_(chroma), grey_(grey) {}
    void begin() override {
        std::fputs("reference,coded,frame,width,height,block_size", out_);
        plane_header("");
        std::fputs(",colour,chroma_scored", out_);
        if (chroma_)
            for (const char* name : chroma_names) plane_header((std::string(name) + "_").c_str());
        if (grey_) std::fputs(",grey", out_);
        std::fputs(",error\n", out_);
    }
    void write(const PairResult& result) override {
        const std::string names = csv_field(result.reference) + "," + csv_field(result.coded) + ",";
        if (!result.error.empty()) {
            const int empty_columns = 4 + plane_columns * (chroma_ ? 3 : 1) + 2 + (grey_ ? 1 : 0);  // commas before the error
            std::string row = names;
            for (int k = 0; k < empty_columns; ++k) row += ",";
            std::fprintf(out_, "%s%s\n", row.c_str(), csv_field(result.error).c_str());
            return;
        }
        for (std::size_t f = 0; f < result.frames.size(); ++f) {
            const FrameScore& frame = result.frames[f];
            std::string row = names;
            if (result.sequence) row += std::to_string(f + 1);
            for (int value : {result.width, result.height, result.block_size}) {
                row += ',';
                row += std::to_string(value);
            }
            plane_row(row, frame);
            row += result.colour ? ",1," : ",0,";
            if (result.colour) row += result.chroma ? "1" : "0";
            if (chroma_) {
                for (const PlaneScore& plane : frame.chroma) {
                    if (result.chroma) {
                        plane_row(row, plane);
                    } else {
                        for (int k = 0; k < plane_columns; ++k) row += ',';
                    }
                }
            }
            if (grey_) row += result.jpeg_y ? std::string(",") + jpeg_y_label : std::string(",");
            row += ',';
            std::fprintf(out_, "%s\n", row.c_str());
        }
    }

private:
    static constexpr int plane_columns = 2 * ZOMI_FACTOR_COUNT + 2;
    void plane_header(const char* prefix) {
        for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k) std::fprintf(out_, ",%sfactor%d", prefix, k);
        for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k) std::fprintf(out_, ",%sweighted%d", prefix, k);
        std::fprintf(out_, ",%sscore,%sout_of_range", prefix, prefix);
    }
    static void plane_row(std::string& row, const PlaneScore& plane) {
        for (const double* values : {plane.factors, plane.weighted}) {
            for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
                row += ',';
                row += exact_number(values[k]);
            }
        }
        row += ',';
        row += exact_number(plane.score);
        row += ',';
        row += csv_range_list(plane.out_of_range);
    }
    std::FILE* out_;
    bool chroma_;
    bool grey_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_writer(OutputForm form, std::FILE* out, const ReadSettings& read) {
    switch (form) {
        case OutputForm::json: return std::make_unique<JsonWriter>(out);
        case OutputForm::csv: return std::make_unique<CsvWriter>(out, read.chroma, read.jpeg_y);
        case OutputForm::text: break;
    }
    return std::make_unique<TextWriter>(out);
}
