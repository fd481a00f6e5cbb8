// The inline style sheet and script of the HTML report.
#include "html_assets.h"

// Holds the report's look and behaviour as two raw strings, which end at their own delimiters, so
// neither text may contain that closing sequence. The style stacks a viewer's images on top of
// each other in .stage; being absolutely positioned they give it no height, so the page must set
// its size. The script then reveals or hides layers of that stack and sorts tables. It hides maps
// through the hidden attribute, which works because .stage img sets no display; a display rule
// there would override it.
const char report_style[] = R"css(
body{font:14px/1.4 system-ui,sans-serif;margin:16px 24px;color:#222;background:#fff}
h1{font-size:20px;margin:0 0 4px}h2{font-size:17px;margin:28px 0 6px;border-top:1px solid #ccc;padding-top:12px}
h3{font-size:15px;margin:16px 0 4px}
.summary{color:#444;margin:0 0 12px}.score{font-size:18px;margin:6px 0}
.num{font-variant-numeric:tabular-nums}
.pair{display:flex;flex-wrap:wrap;gap:20px;align-items:flex-start}
.viewer .controls{margin:4px 0;display:flex;flex-wrap:wrap;gap:10px;align-items:center}
.stage{position:relative;max-width:100%;background:#000;overflow:hidden}
.stage img{position:absolute;left:0;top:0;width:100%;height:100%;image-rendering:pixelated}
.stage .divider{position:absolute;top:0;bottom:0;width:2px;background:#f0f;pointer-events:none}
.stage .tag{position:absolute;top:4px;padding:1px 5px;background:rgba(0,0,0,.6);color:#fff;font-size:12px}
table{border-collapse:collapse}td,th{padding:3px 8px;border-bottom:1px solid #e4e4e4;text-align:left}
td.n,th.n{text-align:right}tr.out td{color:#b00}th.sortable{cursor:pointer;text-decoration:underline dotted}
.bar-scale{width:180px;height:10px}.ticks{display:flex;justify-content:space-between;width:180px;font-size:11px}
.warnings{color:#b00;margin:4px 0 0 0;padding-left:18px}.error{color:#b00}
svg.chart{font:12px system-ui,sans-serif;display:block}
svg .axis{fill:#555}svg .label{fill:#222;font-weight:600}svg .grid{stroke:#e6e6e6}
svg .range{stroke:#888;stroke-dasharray:4 3}svg .zero{stroke:#222}
svg .bar{fill:#3b75af}svg .bar.out{fill:#c62828}
svg .line{fill:none;stroke:#1f77b4;stroke-width:1.5}svg .mean{stroke:#2ca02c;stroke-dasharray:6 4}
svg .minimum{fill:#c62828}svg .marked{fill:none;stroke:#ff7f0e;stroke-width:2}svg .note{fill:#222}
svg .rate{fill:none;stroke-width:1.5}
img.thumb{display:block;image-rendering:pixelated}
)css";

// Looks up its elements once, so it must run after the markup. Each .viewer needs the coded image,
// divider, split and opacity inputs, flip button and a checked input.pick, or an exception stops
// the rest, table sorting included. A split of 30 cuts the left 30% off the coded image, showing
// the layer beneath, and puts the divider there. The closing show and pick calls match the picture
// to the controls' starting values. Sorting reads data-sort, not the cell text; the first click on
// a heading sorts ascending, the next descending, and appendChild moves the existing rows without
// copying them.
const char report_script[] = R"js(
"use strict";
document.querySelectorAll(".viewer").forEach(function (viewer) {
  var coded = viewer.querySelector("img.coded");
  var split = viewer.querySelector("input.split");
  var divider = viewer.querySelector(".divider");
  var opacity = viewer.querySelector("input.opacity");
  var maps = viewer.querySelectorAll("img.map");
  function show() {
    coded.style.clipPath = "inset(0 0 0 " + split.value + "%)";
    divider.style.left = split.value + "%";
  }
  split.addEventListener("input", show);
  viewer.querySelector("button.flip").addEventListener("click", function () {
    split.value = Number(split.value) > 50 ? 0 : 100;
    show();
  });
  function pick() {
    var chosen = viewer.querySelector("input.pick:checked").value;
    maps.forEach(function (map) {
      map.hidden = map.dataset.factor !== chosen;
      map.style.opacity = opacity.value / 100;
    });
  }
  viewer.querySelectorAll("input.pick").forEach(function (r) { r.addEventListener("change", pick); });
  opacity.addEventListener("input", pick);
  show();
  pick();
});
document.querySelectorAll("table.sortable").forEach(function (table) {
  var body = table.tBodies[0];
  table.querySelectorAll("th.sortable").forEach(function (th) {
    var ascending = true;
    th.addEventListener("click", function () {
      var index = th.cellIndex;
      var rows = Array.prototype.slice.call(body.rows);
      // Rows without a value (a pair that failed) stay last in either order.
      function key(row) {
        var text = row.cells[index].dataset.sort;
        return text === "" || text === undefined ? NaN : Number(text);
      }
      rows.sort(function (a, b) {
        var x = key(a), y = key(b);
        if (isNaN(x) || isNaN(y)) return (isNaN(x) ? 1 : 0) - (isNaN(y) ? 1 : 0);
        return ascending ? x - y : y - x;
      });
      ascending = !ascending;
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
});
)js";
