// Building the HTML report page.
#include "html_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "batch/score_pair.h"
#include "factor_facts.h"
#include "frame_maps.h"
#include "html_assets.h"
#include "html_text.h"
#include "messages.h"
#include "output/colour_map.h"
#include "output/save_output.h"
#include "output/writers.h"
#include "report_pictures.h"
#include "svg_charts.h"

namespace {

// The size limits affect only what is shown. Scores, maps and scales come from the full-size
// pictures, and shrinking follows as the last step before a picture is embedded.
constexpr int largest_shown_side = 1024;  // larger pictures are shown shrunk by a whole factor
constexpr int thumbnail_side = 64;
constexpr int smallest_stage = 320;       // smaller pictures are shown enlarged

// The JSON output of the results, as --json writes it.
std::string json_text(const std::vector<PairResult>& results) {
    // open_memstream fills in buffer and size, and both can be relied on only after the stream is
    // flushed or closed. The buffer is allocated with malloc, so this function has to free it.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    // An empty object keeps the embedded script element parseable when no memory stream can be
    // opened.
    if (memory == nullptr) return "{}";
    {
        // The writer holds the stream, so the inner block destroys it before fclose. A writer that
        // outlived the stream could touch a closed FILE.
        const std::unique_ptr<ResultWriter> writer = make_writer(OutputForm::json, memory);
        writer->begin();
        for (const PairResult& result : results) writer->write(result);
        writer->end();
    }
    std::fclose(memory);
    // Inside a script element "</" could end it early; "<\/" is the same JSON string.
    std::string text;
    text.reserve(size);
    // Copies by size, not up to a terminator. The backslash goes in after '<' and the slash
    // follows on the next turn, so "</script>" in a file name becomes "<\/script>", which a JSON
    // parser reads back as the same text.
    for (std::size_t i = 0; i < size; ++i) {
        text += buffer[i];
        if (buffer[i] == '<' && i + 1 < size && buffer[i + 1] == '/') text += '\\';
    }
    std::free(buffer);
    return text;
}

// The score that ranks a pair: a still picture's score, a video's mean.
double rank_score(const PairResult& result) {
    // NAN marks a pair that cannot be ranked. Callers have to test for it before comparing:
    // rate_section drops such pairs and build sorts them first.
    if (!result.error.empty() || result.frames.empty()) return NAN;
    return result.sequence ? mean_over_frames(result).score : result.frames[0].score;
}

// The place in the JSON output of the same score that rank_score takes: for index 2 it is
// "results.2.score" for a still picture and "results.2.mean.score" for a video.
std::string score_path(const PairResult& result, std::size_t index) {
    return "results." + std::to_string(index) + (result.sequence ? ".mean.score" : ".score");
}

// The size in bytes, or -1 where no size is meaningful: the name "-", a path that stat cannot
// read, and anything but a regular file, such as a pipe or directory. Callers test for a negative
// value, since 0 is a real size.
long long file_size(const std::string& path) {
    struct stat info {};
    if (path == "-" || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

// The bar runs evenly over colour levels, not over map values, and scale_labels converts its
// evenly spaced ticks back to values. On factor 1's fixed scale (0 to 400, power 0.5) the middle
// of the bar therefore stands for 0.5 squared times 400, which is 100.
std::string colour_bar_html(const MapScale& scale) {
    std::string gradient = "linear-gradient(to right";
    // Nine colour stops at levels 0, 31, 63, 95, 127, 159, 191, 223 and 255. Integer division
    // rounds down but still reaches both ends exactly, and the browser blends between the stops.
    for (int i = 0; i <= 8; ++i) {
        const Rgb c = map_colour(static_cast<std::uint8_t>(i * 255 / 8));
        gradient += printed(",#%02x%02x%02x", c[0], c[1], c[2]);
    }
    std::string html = "<div class=\"bar-scale\" style=\"background:" + gradient + ")\"></div><div class=\"ticks\">";
    for (const std::string& label : scale_labels(scale)) html += "<span>" + label + "</span>";
    return html + "</div>";
}

// The pictures of one frame as shown in the page.
struct ShownFrame {
    GreyPlane reference;
    GreyPlane coded;
    GreyPlane levels[ZOMI_FACTOR_COUNT];
    MapScale scales[ZOMI_FACTOR_COUNT];
};

// Prepares one frame for viewer and frame_block. Both pictures and all maps are shrunk by one
// common factor, which keeps them the same size, so that the overlays line up with the pictures in
// the stage.
ShownFrame shown_frame(const std::uint8_t* reference, const std::uint8_t* coded, const FrameMaps& maps, ScaleMode mode) {
    ShownFrame shown;
    const int factor = shrink_factor(maps.width, maps.height, largest_shown_side);
    shown.reference = shrink_plane(reference, maps.width, maps.height, factor);
    shown.coded = shrink_plane(coded, maps.width, maps.height, factor);
    // The scales are taken from the same composite functions that the composite picture files use,
    // so a map has the same scale in the page and in those files.
    const CompositeInput input = composite_input(reference, coded, maps, mode, false);
    const std::array<MapScale, ZOMI_FACTOR_COUNT> scales = composite_scales(input);
    const std::size_t count = static_cast<std::size_t>(maps.width) * static_cast<std::size_t>(maps.height);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        shown.scales[k] = scales[k];
        // Values become levels at full size and the levels are shrunk afterwards. Shrinking works
        // on bytes, and the scale has already been applied by then.
        const std::vector<std::uint8_t> levels = map_levels(maps.maps[k].data(), count, scales[k]);
        shown.levels[k] = shrink_plane(levels.data(), maps.width, maps.height, factor);
    }
    return shown;
}

// Builds the page as one string. build writes the heading and then either a single pair_section
// or, for a batch, rate_section, batch_table and the sections of the lowest scores. pair_section
// decodes and scores the pictures again and hands each shown frame to frame_block, which puts a
// viewer beside the table of factors. Numbers come from results_ throughout, so they agree with
// the JSON embedded at the end of the page.
class Page {
public:
    Page(const Options& options, const std::vector<PairResult>& results) : options_(options), results_(results) {}
    std::string build();

private:
    std::string viewer(const ShownFrame& shown, int first_map);
    std::string frame_block(const FrameScore& frame, const std::string& path, const ShownFrame* shown);
    std::string pair_section(std::size_t index);
    std::string batch_table();
    std::string rate_section();
    std::string warnings(const PairResult& result, std::size_t index);

    // Both are references to the caller's objects, which have to outlive the Page.
    const Options& options_;
    const std::vector<PairResult>& results_;
    // Kept for the whole page, so that pair sections with a common reference ask the same cache
    // for it.
    ReferenceCache cache_;
    // Counts the viewers made so far and gives each its own number for its radio buttons.
    int viewers_ = 0;
};

// The factor whose weighted value lies furthest out relative to its design range (the first of
// equals): the map a viewer shows first.
int leading_factor(const FrameScore& frame) {
    int leading = 1;
    double furthest = -1.0;
    for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k) {
        const double ratio = std::fabs(frame.weighted[k - 1]) / factor_design_range(k);
        // The strict comparison keeps the first of equal ratios: 0.4, 0.9, 0.9 gives factor 2. A
        // NaN ratio never compares greater and is passed over; if all are NaN, the result stays
        // factor 1.
        if (ratio > furthest) {
            furthest = ratio;
            leading = k;
        }
    }
    return leading;
}

// first_map is the factor, counted from 1, whose radio button starts checked; 0 would select
// "none".
std::string Page::viewer(const ShownFrame& shown, int first_map) {
    const int id = viewers_++;
    // The smallest whole enlargement that reaches smallest_stage, by rounding the division up: a
    // width of 100 gives (320 + 99) / 100 = 4 and a stage 400 pixels wide. Only the CSS size
    // grows; the embedded picture keeps its own pixels.
    const int up = shown.reference.width < smallest_stage ? (smallest_stage + shown.reference.width - 1) / shown.reference.width : 1;
    const int stage_width = shown.reference.width * up;
    // The viewer may be wider than its stage: at least 360 pixels are allowed, which leaves the
    // controls room above a narrow picture.
    std::string html = printed("<div class=\"viewer\" style=\"max-width:%dpx\">", stage_width < 360 ? 360 : stage_width) +
                       "<div class=\"controls\"><button type=\"button\" class=\"flip\">flip</button>"
                       "<span>reference</span><input type=\"range\" class=\"split\" min=\"0\" max=\"100\" value=\"50\" "
                       "aria-label=\"reference or coded\"><span>coded</span><span>map:</span>";
    // The group name carries the viewer's number. Radio buttons with one name exclude each other
    // across the page, so a shared name would let a choice in one viewer clear the choice in
    // another.
    for (int k = 0; k <= ZOMI_FACTOR_COUNT; ++k) {
        const std::string name = k == 0 ? std::string("none") : printed("f%d", k);
        html += printed("<label><input type=\"radio\" class=\"pick\" name=\"map%d\" value=\"%d\"%s>%s</label>", id, k,
                        k == first_map ? " checked" : "", name.c_str());
    }
    html += "<label>map opacity <input type=\"range\" class=\"opacity\" min=\"0\" max=\"100\" value=\"100\"></label></div>";
    html += printed("<div class=\"stage\" style=\"width:%dpx;aspect-ratio:%d/%d\">", stage_width, shown.reference.width,
                    shown.reference.height);
    html += "<img class=\"ref\" alt=\"reference\" src=\"" + grey_png_uri(shown.reference) + "\">";
    html += "<img class=\"coded\" alt=\"coded\" src=\"" + grey_png_uri(shown.coded) + "\">";
    // Each map image starts hidden and carries its factor in data-factor, matching the value of
    // its radio button, which is how the page's script can pair the two.
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
        html += printed("<img class=\"map\" alt=\"factor %d map\" data-factor=\"%d\" hidden src=\"", k + 1, k + 1) +
                map_png_uri(shown.levels[k], options_.overlay) + "\">";
    html += "<div class=\"divider\"></div><span class=\"tag\" style=\"left:4px\">reference</span>"
            "<span class=\"tag\" style=\"right:4px\">coded</span></div></div>";
    return html;
}

// path is the frame's place in the JSON output, to which the names of the numbers are added. A
// null shown means that there are no pictures: the viewer and the scale column are left out, in
// the heading and the rows alike, so that the columns still match.
std::string Page::frame_block(const FrameScore& frame, const std::string& path, const ShownFrame* shown) {
    std::string html = "<div class=\"pair\">";
    if (shown != nullptr) html += viewer(*shown, leading_factor(frame));
    html += "<div><p class=\"score\">ZOMI = " + number_span(frame.score, "%.8f", path + ".score") + "</p>";
    html += "<table class=\"factors\"><thead><tr><th>factor</th><th class=\"n\">value</th><th class=\"n\">weighted</th>"
            "<th class=\"n\">design range</th>";
    if (shown != nullptr) html += std::string("<th>map scale (") + (options_.map_scale == ScaleMode::fixed ? "fixed" : "stretched") + ")</th>";
    html += "</tr></thead><tbody>";
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        // Bit k of out_of_range belongs to factor k + 1. The JSON lists count from 0 as well, so
        // the row labelled f1 points to "factors.0".
        const bool out = (frame.out_of_range >> k) & 1u;
        html += printed("<tr%s><td>f%d</td><td class=\"n\">", out ? " class=\"out\"" : "", k + 1);
        html += number_span(frame.factors[k], "%.10f", path + ".factors." + std::to_string(k)) + "</td><td class=\"n\">";
        html += number_span(frame.weighted[k], "%.8f", path + ".weighted." + std::to_string(k)) + "</td>";
        html += printed("<td class=\"n\">&#177;%g</td>", factor_design_range(k + 1));
        if (shown != nullptr) html += "<td>" + colour_bar_html(shown->scales[k]) + "</td>";
        html += "</tr>";
    }
    html += "</tbody></table>" + factor_chart_svg(frame) + "</div></div>";
    return html;
}

// Needs a result without an error, because it reads frames[0] of a still picture; pair_section
// returns early for failed pairs. A still picture's warning quotes the value, while a video gets
// one line per factor with the frames concerned.
std::string Page::warnings(const PairResult& result, std::size_t index) {
    std::string items;
    if (!result.sequence) {
        const FrameScore& frame = result.frames[0];
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
            if ((frame.out_of_range >> k) & 1u)
                items += printed("<li>the weighted factor%d (", k + 1) +
                         number_span(frame.weighted[k], "%.8f", "results." + std::to_string(index) + ".weighted." + std::to_string(k)) +
                         printed(") is outside its design range &#177;%g</li>", factor_design_range(k + 1));
    } else {
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            std::vector<std::size_t> frames;
            // Frames are collected by their number from 1, as the page shows them.
            for (std::size_t f = 0; f < result.frames.size(); ++f)
                if ((result.frames[f].out_of_range >> k) & 1u) frames.push_back(f + 1);
            if (frames.empty()) continue;
            std::string list;
            // At most ten frame numbers are printed, which keeps a long video's line short; the
            // count beside them still covers all. With 12 frames out of range the list ends in ",
            // ..." after the tenth.
            for (std::size_t i = 0; i < frames.size() && i < 10; ++i) list += printed(i > 0 ? ", %zu" : "%zu", frames[i]);
            if (frames.size() > 10) list += ", ...";
            items += printed("<li>the weighted factor%d is outside its design range &#177;%g in %zu of %zu frames (%s)</li>", k + 1,
                             factor_design_range(k + 1), frames.size(), result.frames.size(), list.c_str());
        }
    }
    return items.empty() ? "<p>No weighted factor is outside its design range.</p>" : "<ul class=\"warnings\">" + items + "</ul>";
}

// index is the pair's place in results_, not its rank. Both the section's id and the JSON paths
// derive from it, so that the table's links and the data-json attributes hold whatever order the
// sections are in.
std::string Page::pair_section(std::size_t index) {
    const PairResult& result = results_[index];
    std::string html = printed("<section class=\"detail\" id=\"pair%zu\"><h2>", index + 1) + html_escape(result.coded) + " against " +
                       html_escape(result.reference) + "</h2>";
    if (!result.error.empty()) return html + "<p class=\"error\">" + html_escape(result.error) + "</p></section>";
    const std::string base = "results." + std::to_string(index) + ".";
    html += "<p class=\"summary\">" + count_span(result.width, base + "width") + " &#215; " + count_span(result.height, base + "height") +
            " pixels, block size " + count_span(result.block_size, base + "block_size");
    if (result.sequence) html += ", " + count_span(static_cast<long long>(result.frames.size()), base + "frame_count") + " frames";
    html += "</p>";
    // The pictures again: decoded from the files and scored with their maps.
    std::string error;
    // The cache belongs to the Page, while coded lives only for this call. The frame pointers
    // taken below point into these two objects and must not be kept beyond it.
    const InputFile* reference = cache_.get(result.reference, options_.read, error);
    InputFile coded;
    if (error.empty()) error = coded.load(result.coded, options_.read);
    const bool pictures = error.empty() && reference->decoded().frames.size() == result.frames.size() &&
                          coded.decoded().frames.size() == result.frames.size() && reference->decoded().width == result.width &&
                          coded.decoded().height == result.height;
    // Failing to load the pictures does not end the section: the stored scores, warnings and
    // tables are still written, only without viewers.
    if (!pictures) html += "<p class=\"error\">The pictures are not shown: " + html_escape(error.empty() ? "the files changed" : error) + "</p>";
    std::vector<double> scores;
    for (const FrameScore& frame : result.frames) scores.push_back(frame.score);
    // A still picture has just frame 0. For a video, map_frames limits how many of the
    // lowest-scoring frames are shown, and the curve is given the same list.
    const std::vector<std::size_t> shown_frames = result.sequence ? lowest_frames(scores, options_.map_frames) : std::vector<std::size_t>{0};
    if (result.sequence) {
        html += "<h3>Score of every frame</h3>" + score_curve_svg(result, index, shown_frames);
        html += "<p>Mean ZOMI = " + number_span(mean_over_frames(result).score, "%.8f", score_path(result, index)) + "</p>";
    }
    html += warnings(result, index);
    for (const std::size_t f : shown_frames) {
        // A still picture's numbers sit directly under its result ("results.3"), a video's under
        // the frame ("results.3.frames.7"). The index there counts from 0, while the heading shows
        // frame 8.
        const std::string path = "results." + std::to_string(index) + (result.sequence ? ".frames." + std::to_string(f) : "");
        if (result.sequence) html += "<h3>Frame " + count_span(static_cast<long long>(f + 1), path + ".frame") + "</h3>";
        if (!pictures) {
            html += frame_block(result.frames[f], path, nullptr);
            continue;
        }
        FrameMaps maps;
        const std::uint8_t* ref = reference->decoded().frames[f];
        const std::uint8_t* cod = coded.decoded().frames[f];
        // Scoring again serves to get the maps. The table keeps using result.frames[f], so the
        // numbers shown remain those of the JSON output, and a failure here costs only the
        // pictures.
        if (score_with_maps(ref, cod, result.width, result.height, result.block_size, maps) != ZOMI_OK) {
            html += frame_block(result.frames[f], path, nullptr);
            continue;
        }
        const ShownFrame shown = shown_frame(ref, cod, maps, options_.map_scale);
        html += frame_block(result.frames[f], path, &shown);
    }
    return html + "</section>";
}

// One row per pair in input order, failed ones included. The cells of sortable columns carry their
// sort key in data-sort, apart from the text shown.
std::string Page::batch_table() {
    std::string html = "<h2>Pairs</h2><p>Click a column's heading to sort by it.</p><table class=\"sortable\" id=\"pairs\"><thead><tr>"
                       "<th class=\"n sortable\">#</th><th>coded</th><th>reference</th><th class=\"n sortable\">bytes</th>"
                       "<th class=\"n sortable\">score</th>";
    for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k) html += printed("<th class=\"n sortable\">weighted f%d</th>", k);
    html += "<th>warnings</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < results_.size(); ++i) {
        const PairResult& result = results_[i];
        const long long bytes = file_size(result.coded);
        html += printed("<tr><td class=\"n\" data-sort=\"%zu\"><a href=\"#pair%zu\">%zu</a></td><td>", i + 1, i + 1, i + 1);
        // A thumbnail of the coded picture (a video's lowest-scoring frame).
        if (result.error.empty()) {
            std::string error;
            InputFile coded;
            // A file that no longer loads is no error here; its row simply has no thumbnail.
            if (coded.load(result.coded, options_.read).empty() && !coded.decoded().frames.empty()) {
                // Limits the frame to the last one decoded now, in case the file holds fewer
                // frames than when it was scored. The test for an empty list above keeps the
                // subtraction from wrapping around.
                const std::size_t f = std::min(lowest_frame(result), coded.decoded().frames.size() - 1);
                const Decoded& d = coded.decoded();
                const GreyPlane thumb = shrink_plane(d.frames[f], d.width, d.height, shrink_factor(d.width, d.height, thumbnail_side));
                html += printed("<img class=\"thumb\" alt=\"\" width=\"%d\" height=\"%d\" src=\"", thumb.width, thumb.height) +
                        grey_png_uri(thumb) + "\">";
            }
        }
        html += html_escape(result.coded) + "</td><td>" + html_escape(result.reference) + "</td>";
        html += bytes >= 0 ? printed("<td class=\"n\" data-sort=\"%lld\">%lld</td>", bytes, bytes) : "<td class=\"n\" data-sort=\"\"></td>";
        // A failed pair has no frames to read. It gets an empty score cell and one empty cell per
        // factor, so that its message lands in the warnings column.
        if (!result.error.empty()) {
            html += "<td data-sort=\"\"></td>";
            for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) html += "<td data-sort=\"\"></td>";
            html += "<td class=\"error\">" + html_escape(result.error) + "</td></tr>";
            continue;
        }
        const FrameScore shown = result.sequence ? mean_over_frames(result) : result.frames[0];
        const std::string path = "results." + std::to_string(i) + (result.sequence ? ".mean" : "");
        // The sort key has full precision. Sorting by the rounded text would make close scores
        // look equal.
        html += "<td class=\"n\" data-sort=\"" + json_number_text(shown.score) + "\">" + number_span(shown.score, "%.8f", path + ".score") + "</td>";
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
            html += "<td class=\"n\" data-sort=\"" + json_number_text(shown.weighted[k]) + "\">" +
                    number_span(shown.weighted[k], "%.4f", path + ".weighted." + std::to_string(k)) + "</td>";
        // Joins the bits of all frames, so a video is marked even if its mean lies within the
        // range: frames with bits 1 and 4 give "f1, f3".
        unsigned any = 0;
        for (const FrameScore& frame : result.frames) any |= frame.out_of_range;
        std::string marks;
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k)
            if ((any >> k) & 1u) marks += printed(marks.empty() ? "f%d" : ", f%d", k + 1);
        html += "<td class=\"error\">" + marks + "</td></tr>";
    }
    return html + "</tbody></table>";
}

// Groups the pairs by the reference's path as written, so two spellings of one file make two
// curves. The map also puts the curves in order of that path.
std::string Page::rate_section() {
    // Codings of one reference: two or more scored pairs of that reference whose coded files differ in size.
    std::map<std::string, std::vector<RatePoint>> by_reference;
    for (std::size_t i = 0; i < results_.size(); ++i) {
        const long long bytes = file_size(results_[i].coded);
        const double score = rank_score(results_[i]);
        // A point needs both coordinates: pairs without a file size or a finite score are left
        // out.
        if (bytes < 0 || !std::isfinite(score)) continue;
        by_reference[results_[i].reference].push_back({static_cast<double>(bytes), score, i, results_[i].coded});
    }
    std::vector<std::vector<RatePoint>> curves;
    std::vector<std::string> names;
    for (auto& [reference, points] : by_reference) {
        std::stable_sort(points.begin(), points.end(), [](const RatePoint& a, const RatePoint& b) { return a.bytes < b.bytes; });
        // After sorting, equal ends mean that every size is equal. Sizes 1000 and 1000 give no
        // curve, 1000, 1000 and 4000 do.
        if (points.size() < 2 || points.front().bytes == points.back().bytes) continue;
        curves.push_back(points);
        names.push_back(reference);
    }
    // Without a curve the heading is left out too.
    if (curves.empty()) return {};
    return "<h2>Rate and quality</h2><p>Score against the coded file's size, one curve per reference.</p><div id=\"rate\">" +
           rate_quality_svg(curves, names) + "</div>";
}

std::string Page::build() {
    std::size_t scored = 0;
    for (const PairResult& result : results_) scored += result.error.empty();
    // An empty list counts as a batch, so results_[0] is read only when there is exactly one
    // result.
    const bool batch = results_.size() != 1;
    std::string kind = batch ? "batch" : results_[0].sequence ? "video" : "pair";
    std::string body = "<h1>zomi-compare report</h1><p class=\"summary\">";
    if (batch) body += printed("%zu pairs, %zu scored. ", results_.size(), scored);
    // The formula from the score's own table of weights.
    body += printed("ZOMI = %g", factor_weight(0));
    for (int k = 1; k <= 5; ++k) {
        const double weight = factor_weight(k);
        // The sign is printed as a separate character and the weight by its size, or a negative
        // weight would show two signs.
        body += printed(" %s %g f%d", weight < 0 ? "&#8722;" : "+", std::fabs(weight), k);
    }
    body += printed("; higher is better, identical pictures score %g. Maps are drawn ", factor_weight(0));
    body += options_.map_scale == ScaleMode::fixed ? "on each factor's fixed scale, so that two reports' maps compare."
                                                   : "stretched to each map's own range.";
    body += "</p>";
    if (batch) {
        body += rate_section() + batch_table();
        // The pairs shown whole: the lowest scores first.
        std::vector<std::size_t> order;
        // Failed pairs get no section of their own; their message stands in the table.
        for (std::size_t i = 0; i < results_.size(); ++i)
            if (results_[i].error.empty()) order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const double x = rank_score(results_[a]), y = rank_score(results_[b]);
            // NaN is replaced by the lowest value because comparing with NaN would break the
            // strict ordering that the sort requires. Such pairs come first, and ties keep their
            // input order.
            return (std::isnan(x) ? -HUGE_VAL : x) < (std::isnan(y) ? -HUGE_VAL : y);
        });
        // A report_pairs of 0 means no limit.
        if (options_.report_pairs != 0 && order.size() > options_.report_pairs) order.resize(options_.report_pairs);
        body += printed("<h2>The %zu lowest-scoring pairs</h2>", order.size());
        for (const std::size_t i : order) body += pair_section(i);
    } else {
        body += pair_section(0);
    }
    // The policy matches a page that carries everything itself: inline style and script and data:
    // pictures are allowed, and any other load is refused. A new kind of resource would need its
    // own entry here.
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
                       "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">"
                       "<meta name=\"viewport\" content=\"width=device-width\"><title>zomi-compare report</title><style>";
    page += report_style;
    page += "</style></head><body data-kind=\"" + kind + "\">" + body;
    // A script element of type application/json is data that the browser does not run. Its text is
    // not HTML-escaped, since character references are not decoded inside a script element;
    // json_text takes care of "</" instead.
    page += "<script type=\"application/json\" id=\"zomi-json\">" + json_text(results_) + "</script>";
    page += "<script>" + std::string(report_script) + "</script></body></html>\n";
    return page;
}

}  // namespace

std::string html_report_text(const Options& options, const std::vector<PairResult>& results) {
    Page page(options, results);
    return page.build();
}

std::string write_html_report(const Options& options, const std::vector<PairResult>& results) {
    // The whole page is built in memory before anything is written.
    const std::string text = html_report_text(options, results);
    return save_output(options.report_path, std::vector<std::uint8_t>(text.begin(), text.end()));
}
