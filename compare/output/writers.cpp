#include "writers.h"

#include <cmath>
#include <string>

namespace {

// The text form prints the numbers as zomi does: factor lines "factorK: %14.10f, weighted:
// %11.8f" and the score line "ZOMI = %11.8f".
constexpr char factor_line[] = "factor%d: %14.10f, weighted: %11.8f\n";
constexpr char score_line[] = "ZOMI = %11.8f\n";

// A number that reads back as the same double; JSON has no NaN or infinity, so those are null.
// A side's luma range in words: a Y4M side's own, "full" for every other format's grey.
std::string range_words(const std::string& range) {
    if (range.empty()) return "full";
    return range == "limited" ? "limited (expanded to full)" : range;
}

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
        if (!result.sequence) {
            std::fputc('\n', out_);
            print_range(result);
            print_factors(result.frames[0]);
            return;
        }
        std::fprintf(out_, ", %zu frames\n", result.frames.size());
        print_range(result);
        for (std::size_t f = 0; f < result.frames.size(); ++f) {
            std::fprintf(out_, "frame %zu: ", f + 1);
            std::fprintf(out_, score_line, result.frames[f].score);
        }
        std::fprintf(out_, "mean:\n");
        print_factors(mean_over_frames(result));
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
    void print_factors(const FrameScore& frame) {
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) std::fprintf(out_, factor_line, k + 1, frame.factors[k], frame.weighted[k]);
        std::fprintf(out_, score_line, frame.score);
    }
    std::FILE* out_;
    int written_ = 0;
};

// A JSON string: quotes, backslashes and control characters escaped, other bytes as they are.
std::string json_string(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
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

// "factors", "weighted", "score" and "out_of_range" of one frame, as members of an object.
std::string json_frame_members(const FrameScore& frame, const char* indent) {
    return std::string(indent) + "\"factors\": " + json_numbers(frame.factors) + ",\n" + indent +
           "\"weighted\": " + json_numbers(frame.weighted) + ",\n" + indent + "\"score\": " +
           exact_number(frame.score) + ",\n" + indent + "\"out_of_range\": " + json_range_list(frame.out_of_range);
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
        if (!result.sequence) {
            text += json_frame_members(result.frames[0], "      ") + "\n    }";
            std::fputs(text.c_str(), out_);
            return;
        }
        text += "      \"frame_count\": " + std::to_string(result.frames.size()) + ",\n";
        text += "      \"frames\": [";
        for (std::size_t f = 0; f < result.frames.size(); ++f) {
            text += f > 0 ? ",\n        {\n" : "\n        {\n";
            text += "          \"frame\": " + std::to_string(f + 1) + ",\n";
            text += json_frame_members(result.frames[f], "          ") + "\n        }";
        }
        text += "\n      ],\n      \"mean\": {\n" + json_frame_members(mean_over_frames(result), "        ") + "\n      },\n";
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

class CsvWriter : public ResultWriter {
public:
    explicit CsvWriter(std::FILE* out) : out_(out) {}
    void begin() override {
        std::fputs("reference,coded,frame,width,height,block_size", out_);
        for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k) std::fprintf(out_, ",factor%d", k);
        for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k) std::fprintf(out_, ",weighted%d", k);
        std::fputs(",score,error\n", out_);
    }
    void write(const PairResult& result) override {
        const std::string names = csv_field(result.reference) + "," + csv_field(result.coded) + ",";
        if (!result.error.empty()) {
            std::string row = names + ",,,";
            for (int k = 0; k < 2 * ZOMI_FACTOR_COUNT + 1; ++k) row += ",";
            std::fprintf(out_, "%s,%s\n", row.c_str(), csv_field(result.error).c_str());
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
            for (const double* values : {frame.factors, frame.weighted}) {
                for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
                    row += ',';
                    row += exact_number(values[k]);
                }
            }
            row += ',';
            row += exact_number(frame.score);
            row += ',';
            std::fprintf(out_, "%s\n", row.c_str());
        }
    }

private:
    std::FILE* out_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_writer(OutputForm form, std::FILE* out) {
    switch (form) {
        case OutputForm::json: return std::make_unique<JsonWriter>(out);
        case OutputForm::csv: return std::make_unique<CsvWriter>(out);
        case OutputForm::text: break;
    }
    return std::make_unique<TextWriter>(out);
}
