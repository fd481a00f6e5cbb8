// The report page's style sheet and script, inline in every report (nothing is fetched).
#pragma once

// The CSS of the page.
extern const char report_style[];

// The script: the reference/coded slider and flip, the map overlay and its opacity, and sorting
// the batch table by a column.
extern const char report_script[];
