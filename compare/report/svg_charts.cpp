// Drawing the report's charts as SVG text.
#include "svg_charts.h"

#include <algorithm>
#include <cmath>

#include "factor_facts.h"
#include "html_text.h"

namespace {

constexpr const char* curve_colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf"};

// About `count` round values covering [low, high] for an axis.
std::vector<double> axis_ticks(double low, double high, int count) {
    // Picks the smallest step of 1, 2, 5 or 10 times a power of ten that is not below the raw
    // spacing. For 0 to 47 with count 5, raw is 9.4 and the magnitude 1, so the step is 10 and the
    // ticks are 0, 10, 20, 30, 40.
    std::vector<double> ticks;
    // An empty or NaN range gets one tick; going on would take the logarithm of zero, a negative
    // number or NaN.
    if (!(high > low)) return {low};
    const double raw = (high - low) / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    // Starts at the first multiple of step not below low. The tiny tolerance keeps a last tick
    // that repeated addition has pushed just past high, and sums that miss zero by rounding are
    // set to 0 so that the label reads 0.
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9; t += step) ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

std::string tick_text(double value) { return printed("%g", value); }

}  // namespace

std::string factor_chart_svg(const FrameScore& frame) {
    constexpr int width = 460, row = 26, left = 40, right = 20, top = 22;
    const int height = top + 5 * row + 10;
    // Half the chart's width, in design ranges. The floor of 1.25 keeps the marks at plus and
    // minus 1 inside the drawing; a larger ratio widens it with a tenth to spare, up to 4, so a
    // ratio of 2 gives 2.2.
    double reach = 1.25;
    for (int k = 0; k < 5; ++k) {
        const double ratio = std::fabs(frame.weighted[k]) / factor_design_range(k + 1);
        // A NaN or infinite ratio is passed over here, or it could spoil the scale of the other
        // bars.
        if (std::isfinite(ratio)) reach = std::max(reach, std::min(ratio * 1.1, 4.0));
    }
    const double centre = left + (width - left - right) / 2.0;
    // With the smallest reach this is 200 / 1.25 = 160 pixels, so the range marks stand at 80 and
    // 400 around the centre at 240.
    const double unit = (width - left - right) / 2.0 / reach;  // pixels per design range
    std::string svg = printed("<svg class=\"chart\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" role=\"img\">", width, height, width, height);
    svg += printed("<text x=\"%g\" y=\"14\" text-anchor=\"end\" class=\"axis\">pulls the score down</text>", centre - 6);
    svg += printed("<text x=\"%g\" y=\"14\" class=\"axis\">raises it</text>", centre + 6);
    for (const double side : {-1.0, 1.0})
        svg += printed("<line x1=\"%g\" x2=\"%g\" y1=\"%d\" y2=\"%d\" class=\"range\"/>", centre + side * unit,
                       centre + side * unit, top - 4, height - 6);
    svg += printed("<line x1=\"%g\" x2=\"%g\" y1=\"%d\" y2=\"%d\" class=\"zero\"/>", centre, centre, top - 4, height - 6);
    for (int k = 0; k < 5; ++k) {
        const double range = factor_design_range(k + 1);
        double ratio = frame.weighted[k] / range;
        if (!std::isfinite(ratio)) ratio = 0.0;
        // Ratios past the reach end at the chart's edge. At 160 pixels per range, a ratio of -0.5
        // gives a bar from x = 160, 80 wide.
        const double clipped = std::max(-reach, std::min(reach, ratio));
        const double x0 = std::min(centre, centre + clipped * unit);
        const double w = std::fabs(clipped * unit);
        // Bit k belongs to factor k + 1. The bar's class follows this flag, not the ratio computed
        // above.
        const bool out = (frame.out_of_range >> k) & 1u;
        const int y = top + k * row;
        svg += printed("<text x=\"4\" y=\"%d\" class=\"label\">f%d</text>", y + 16, k + 1);
        // The minimum width of 1 keeps a zero bar visible, including one whose ratio was not
        // finite.
        svg += printed("<rect x=\"%g\" y=\"%d\" width=\"%g\" height=\"%d\" class=\"%s\"><title>weighted factor %d against its "
                       "design range %g</title></rect>",
                       x0, y + 4, std::max(w, 1.0), row - 8, out ? "bar out" : "bar", k + 1, range);
    }
    return svg + "</svg>";
}

std::string score_curve_svg(const PairResult& result, std::size_t index, const std::vector<std::size_t>& marked) {
    constexpr int width = 760, height = 260, left = 60, right = 20, top = 16, bottom = 36;
    const std::size_t count = result.frames.size();
    // The limits start inverted, so low stays above high when no frame has a finite score; the
    // test after the loop then puts both at 0.
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const FrameScore& frame : result.frames)
        if (std::isfinite(frame.score)) {
            low = std::min(low, frame.score);
            high = std::max(high, frame.score);
        }
    if (!(low <= high)) low = high = 0.0;
    // The minimum of 0.01 opens up a range for equal scores, which would otherwise make y_of
    // divide by zero. Scores from 0.90 to 1.00 get the axis 0.89 to 1.01.
    const double pad = std::max((high - low) * 0.08, 0.01);
    low -= pad;
    high += pad;
    auto x_of = [&](std::size_t f) {
        // Frame indices count from 0: of 5 frames, index 2 lies at 60 + 680 * 2 / 4 = 400. A
        // single frame goes in the middle, as count - 1 would be a zero divisor.
        return count > 1 ? left + (width - left - right) * static_cast<double>(f) / static_cast<double>(count - 1)
                         : left + (width - left - right) / 2.0;
    };
    // SVG's y grows downwards, so the distance is measured from high: high lands on top, low at
    // height - bottom.
    auto y_of = [&](double s) { return top + (height - top - bottom) * (high - s) / (high - low); };
    std::string svg = printed("<svg class=\"chart curve\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" role=\"img\">", width, height, width, height);
    for (const double t : axis_ticks(low, high, 5)) {
        svg += printed("<line x1=\"%d\" x2=\"%d\" y1=\"%.2f\" y2=\"%.2f\" class=\"grid\"/>", left, width - right, y_of(t), y_of(t));
        svg += printed("<text x=\"%d\" y=\"%.2f\" text-anchor=\"end\" class=\"axis\">%s</text>", left - 6, y_of(t) + 4, tick_text(t).c_str());
    }
    for (const double t : axis_ticks(1.0, static_cast<double>(count), 8)) {
        // Short videos get steps below 1: with 5 frames the step is 0.5, and 1.5, 2.5 and so on
        // name no frame.
        if (t != std::floor(t)) continue;
        // Ticks show frame numbers from 1, while x_of takes indices from 0.
        const double x = x_of(static_cast<std::size_t>(t) - 1);
        svg += printed("<text x=\"%.2f\" y=\"%d\" text-anchor=\"middle\" class=\"axis\">%s</text>", x, height - bottom + 16, tick_text(t).c_str());
    }
    svg += printed("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" class=\"axis\">frame</text>", (left + width - right) / 2, height - 4);
    std::string points;
    // Frames without a finite score are left out, so the line runs straight between their
    // neighbours.
    for (std::size_t f = 0; f < count; ++f)
        if (std::isfinite(result.frames[f].score)) points += printed("%.2f,%.2f ", x_of(f), y_of(result.frames[f].score));
    svg += "<polyline class=\"line\" points=\"" + points + "\"/>";
    const FrameScore mean = mean_over_frames(result);
    const std::size_t lowest = lowest_frame(result);
    // Start of the dotted path into the JSON output, such as results.3.mean.score; `index` serves
    // only for this.
    const std::string base = "results." + std::to_string(index);
    if (std::isfinite(mean.score)) {
        svg += printed("<line x1=\"%d\" x2=\"%d\" y1=\"%.2f\" y2=\"%.2f\" class=\"mean\"/>", left, width - right, y_of(mean.score), y_of(mean.score));
        svg += printed("<text x=\"%d\" y=\"%.2f\" text-anchor=\"end\" class=\"note\">mean ", width - right, y_of(mean.score) - 5);
        // The doubled percent sign writes the format itself into data-format, while the plain one
        // prints the number. This piece also closes the text element opened just before.
        svg += printed("<tspan class=\"num\" data-json=\"%s.mean.score\" data-value=\"%s\" data-format=\"%%.8f\">%.8f</tspan></text>", base.c_str(),
                       json_number_text(mean.score).c_str(), mean.score);
    }
    // Each index in `marked` is used directly on result.frames, so it must be below the frame
    // count.
    for (const std::size_t f : marked)
        svg += printed("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"5\" class=\"marked\"><title>frame %zu</title></circle>", x_of(f),
                       y_of(result.frames[f].score), f + 1);
    // Testing count first keeps frames[lowest] from being read when there are no frames.
    if (count > 0 && std::isfinite(result.frames[lowest].score)) {
        const double x = x_of(lowest), y = y_of(result.frames[lowest].score);
        svg += printed("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"4\" class=\"minimum\"/>", x, y);
        // In the right half the label ends to the left of the circle, so that it does not run off
        // the chart.
        const bool right_half = x > (left + width - right) / 2.0;
        svg += printed("<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"%s\" class=\"note\">minimum, frame ", right_half ? x - 8 : x + 8,
                       y + 16, right_half ? "end" : "start");
        svg += printed("<tspan class=\"num\" data-json=\"%s.minimum.frame\" data-value=\"%zu\" data-format=\"%%d\">%zu</tspan>: ", base.c_str(), lowest + 1, lowest + 1);
        svg += printed("<tspan class=\"num\" data-json=\"%s.minimum.score\" data-value=\"%s\" data-format=\"%%.8f\">%.8f</tspan></text>", base.c_str(),
                       json_number_text(result.frames[lowest].score).c_str(), result.frames[lowest].score);
    }
    return svg + "</svg>";
}

std::string rate_quality_svg(const std::vector<std::vector<RatePoint>>& curves, const std::vector<std::string>& names) {
    constexpr int width = 760, height = 320, left = 60, right = 20, top = 16, bottom = 40;
    double min_bytes = HUGE_VAL, max_bytes = 0.0, low = HUGE_VAL, high = -HUGE_VAL;
    for (const auto& curve : curves)
        for (const RatePoint& p : curve) {
            // Sizes count even for points whose score is not finite, although those points are not
            // drawn.
            min_bytes = std::min(min_bytes, p.bytes);
            max_bytes = std::max(max_bytes, p.bytes);
            if (std::isfinite(p.score)) {
                low = std::min(low, p.score);
                high = std::max(high, p.score);
            }
        }
    if (!(low <= high)) low = high = 0.0;
    const double pad = std::max((high - low) * 0.08, 0.01);
    low -= pad;
    high += pad;
    // The size axis starts at 0, so distances along it are proportional to bytes. The added 1
    // keeps the divisor in x_of above zero without any points; a largest size of 1000 gives 1051.
    const double x_low = 0.0, x_high = max_bytes * 1.05 + 1.0;
    auto x_of = [&](double b) { return left + (width - left - right) * (b - x_low) / (x_high - x_low); };
    auto y_of = [&](double s) { return top + (height - top - bottom) * (high - s) / (high - low); };
    std::string svg = printed("<svg class=\"chart\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" role=\"img\">", width, height, width, height);
    for (const double t : axis_ticks(low, high, 5)) {
        svg += printed("<line x1=\"%d\" x2=\"%d\" y1=\"%.2f\" y2=\"%.2f\" class=\"grid\"/>", left, width - right, y_of(t), y_of(t));
        svg += printed("<text x=\"%d\" y=\"%.2f\" text-anchor=\"end\" class=\"axis\">%s</text>", left - 6, y_of(t) + 4, tick_text(t).c_str());
    }
    for (const double t : axis_ticks(x_low, x_high, 6))
        svg += printed("<text x=\"%.2f\" y=\"%d\" text-anchor=\"middle\" class=\"axis\">%s</text>", x_of(t), height - bottom + 16, tick_text(t).c_str());
    svg += printed("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" class=\"axis\">coded file size (bytes)</text>", (left + width - right) / 2, height - 6);
    // The rotation centre equals the text's own anchor, so the label turns in place; both must
    // change together.
    svg += printed("<text x=\"12\" y=\"%d\" class=\"axis\" transform=\"rotate(-90 12 %d)\" text-anchor=\"middle\">score</text>", (top + height - bottom) / 2,
                   (top + height - bottom) / 2);
    for (std::size_t c = 0; c < curves.size(); ++c) {
        // Colours repeat after the table's end: the seventh curve has the first one's colour
        // again.
        const char* colour = curve_colours[c % (sizeof curve_colours / sizeof *curve_colours)];
        std::string points;
        // Points are joined in list order, so an unsorted curve would double back on itself.
        for (const RatePoint& p : curves[c])
            if (std::isfinite(p.score)) points += printed("%.2f,%.2f ", x_of(p.bytes), y_of(p.score));
        svg += printed("<polyline class=\"rate\" stroke=\"%s\" points=\"%s\"/>", colour, points.c_str());
        // Circles come after the line because SVG paints later elements on top.
        for (const RatePoint& p : curves[c])
            if (std::isfinite(p.score))
                svg += printed("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"4\" fill=\"%s\" class=\"rate-point\" data-pair=\"%zu\" "
                               "data-bytes=\"%.0f\"><title>%s: %.0f bytes, score %.8f</title></circle>",
                               x_of(p.bytes), y_of(p.score), colour, p.index, p.bytes, html_escape(p.label).c_str(), p.bytes, p.score);
        // Legend lines stand 16 pixels apart, at y = 30, 46 and so on. `names` needs an entry for
        // each curve, and c makes the sum a size_t, hence %zu. Escaping keeps characters such as <
        // or & in a name from breaking the markup.
        svg += printed("<text x=\"%d\" y=\"%zu\" class=\"axis\" fill=\"%s\">%s</text>", left + 10, top + 14 + 16 * c, colour,
                       html_escape(names[c]).c_str());
    }
    return svg + "</svg>";
}
