#!/bin/sh
# Rate-quality curve of zomi: codes the bundled astronaut picture with libjpeg-turbo's cjpeg at
# qualities 5 to 95, scores each decoded picture against the original with zomi, and writes the
# table rate_quality.tsv (quality, bytes, bits per pixel, score) and the plot rate_quality.png.
#
# Usage: rate_quality.sh [ZOMI [OUTPUT_FOLDER]]
#   ZOMI           the program to run (default: build/bin/zomi of this source tree)
#   OUTPUT_FOLDER  where the table and the plot go (default: this script's folder)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
zomi=${1:-$tree/build/bin/zomi}
out=${2:-$here}
picture=$tree/data/astronaut.raw
side=256
pixels=$((side * side))
qualities="5 10 15 20 25 30 35 40 45 50 55 60 65 70 75 80 85 90 95"

for tool in cjpeg djpeg gnuplot; do
  command -v "$tool" > /dev/null || { echo "rate_quality.sh: $tool is missing (apt-get install gnuplot-nox libjpeg-turbo-progs)" >&2; exit 1; }
done
[ -x "$zomi" ] || { echo "rate_quality.sh: no zomi program at $zomi (build it, or name it as the first argument)" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The raw picture as a PGM file, which cjpeg reads.
{ printf 'P5\n%d %d\n255\n' "$side" "$side"; cat "$picture"; } > "$work/reference.pgm"

table=$out/rate_quality.tsv
printf '# quality\tbytes\tbits_per_pixel\tscore\n' > "$work/table"
for quality in $qualities; do
  # cjpeg cautions that the lowest qualities clip the quantization tables; shown only on failure.
  if ! cjpeg -grayscale -quality "$quality" -outfile "$work/coded.jpg" "$work/reference.pgm" 2> "$work/cjpeg.err"; then
    cat "$work/cjpeg.err" >&2
    exit 1
  fi
  bytes=$(wc -c < "$work/coded.jpg")
  # djpeg writes a PGM; the picture is its last width x height bytes.
  djpeg -grayscale -pnm "$work/coded.jpg" | tail -c "$pixels" > "$work/coded.raw"
  # Range warnings of strongly coded pictures are expected here; other messages are shown on failure.
  if ! line=$("$zomi" "$picture" "$work/coded.raw" 2> "$work/zomi.err"); then
    cat "$work/zomi.err" >&2
    exit 1
  fi
  score=${line#ZOMI = }
  bits_per_pixel=$(awk -v bytes="$bytes" -v pixels="$pixels" 'BEGIN { printf "%.4f", 8 * bytes / pixels }')
  printf '%d\t%d\t%s\t%s\n' "$quality" "$bytes" "$bits_per_pixel" "${score# }" >> "$work/table"
done
mv "$work/table" "$table"

gnuplot <<PLOT
set terminal pngcairo size 800,500 font ",11"
set output "$out/rate_quality.png"
set title "zomi score of the astronaut picture coded by cjpeg -grayscale"
set xlabel "bits per pixel"
set ylabel "zomi score (higher is better)"
set grid
set key bottom right
plot "$table" using 3:4 with linespoints pointtype 7 title "quality 5 to 95", \
     "" using 3:4:(sprintf("%d", \$1)) every 2 with labels offset 0,1 notitle
PLOT
echo "wrote $table and $out/rate_quality.png"
