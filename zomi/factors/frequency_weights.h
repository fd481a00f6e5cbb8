// Spatial-frequency coordinates of DFT samples and the two contrast-sensitivity weights.
#pragma once

// Frequency (cycles per picture) of DFT index `index` along an axis of `length` samples:
// the index itself below length / 2 (truncated), otherwise length - index.
int frequency_index(int index, int length);

// Radial frequency sqrt(u^2 + v^2) in cycles per picture, u^2 + v^2 formed as an int.
double radial_frequency(int u, int v);

// Cycles per degree per cycle per picture at a viewing distance of `viewing_distance` picture heights.
double cycles_per_degree_factor(double viewing_distance);

// Low-pass weight 1 / (1 + (f / 5.56)^2) of the sample (u, v); k from cycles_per_degree_factor().
double lowpass_weight(int u, int v, double k);

// The constants of the band-pass weight, formed once per filter call.
struct BandpassConstants {
    double k;    // cycles per degree per cycle per picture
    double m;    // k * pi / 30: radial frequency to the weight's argument s
    double s0;   // the orientation term's centre, 11.1294 cycles per degree in units of s
};

// Forms k, m and s0 for a viewing distance of `viewing_distance` picture heights.
BandpassConstants bandpass_constants(double viewing_distance);

// Band-pass weight with its orientation term of the sample (u, v).
double bandpass_weight(int u, int v, const BandpassConstants& constants);

// The factors of the band-pass weight that depend on the radial frequency alone, so that (u, v)
// and (v, u) share them.
struct BandpassRadial {
    double e;   // exp(8 (s - s0)): how far the orientation term acts
    double d;   // the radial band-pass D
};

// The radial factors of the sample (u, v).
BandpassRadial bandpass_radial(int u, int v, const BandpassConstants& constants);

// The band-pass weight of the sample (u, v) from its radial factors: bandpass_weight(u, v) is
// bandpass_weight_from(bandpass_radial(u, v), u, v), the same operations on the same values.
double bandpass_weight_from(const BandpassRadial& radial, int u, int v);
