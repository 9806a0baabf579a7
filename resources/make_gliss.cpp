// Writes the default alarm sound: a soft tone gliding up one octave and
// settling on the top note, 16-bit PCM mono. Standard library only, so it
// builds and runs anywhere the project builds, and the same source always
// gives the same file.

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kGlide = 2.2; // seconds of rising pitch
constexpr double kHold = 0.8; // seconds on the top note
constexpr double kFadeIn = 0.04;
constexpr double kFadeOut = 0.6;
constexpr double kLow = 523.25; // C5
constexpr double kHigh = 1046.5; // C6
constexpr double kPeak = 0.85; // of full scale before the overtones are mixed in: loud, with headroom

double frequencyAt(double t)
{
    // Equal steps in pitch, as the ear hears them, rather than in hertz; the
    // last stretch eases in so the tone lands on the top note instead of hitting it.
    if (t >= kGlide)
        return kHigh;
    const double x = t / kGlide;
    const double eased = x < 0.8 ? x : 0.8 + 0.2 * std::sin((x - 0.8) / 0.2 * std::numbers::pi / 2);
    return kLow * std::pow(kHigh / kLow, eased);
}

double envelopeAt(double t, double length)
{
    // Raised-cosine ramps start and end at exactly zero: no click.
    double gain = 1.0;
    if (t < kFadeIn)
        gain = 0.5 - 0.5 * std::cos(std::numbers::pi * t / kFadeIn);
    const double left = length - t;
    if (left < kFadeOut)
        gain *= 0.5 - 0.5 * std::cos(std::numbers::pi * std::max(left, 0.0) / kFadeOut);
    return gain;
}

std::vector<std::int16_t> render()
{
    const double length = kGlide + kHold;
    const int count = static_cast<int>(length * kRate) + 1;
    std::vector<std::int16_t> samples(count);
    double phase = 0.0; // in cycles; summed so the pitch can change without jumps
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A gentle vibrato that grows on the held note makes it sound sung, not beeped.
        const double vibrato = 1.0 + (t > kGlide ? 0.004 : 0.0015) * std::sin(2 * std::numbers::pi * 5.5 * t);
        const double w = 2 * std::numbers::pi * phase;
        // Mostly the fundamental with two quiet overtones: round, like a soft flute.
        const double tone = (std::sin(w) + 0.3 * std::sin(2 * w) + 0.1 * std::sin(3 * w)) / 1.4;
        const double value = kPeak * envelopeAt(t, static_cast<double>(count - 1) / kRate) * tone;
        samples[i] = static_cast<std::int16_t>(std::lround(value * 32767.0));
        phase += frequencyAt(t) * vibrato / kRate;
        phase -= std::floor(phase);
    }
    return samples;
}

void put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::string waveFile(const std::vector<std::int16_t>& samples)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2); // bytes per second
    put16(out, 2); // bytes per frame
    put16(out, 16); // bits per sample
    out += "data";
    put32(out, dataBytes);
    for (const std::int16_t s : samples)
        put16(out, static_cast<std::uint16_t>(s));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.WAV\n", argv[0]);
        return 2;
    }
    const std::string bytes = waveFile(render());
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
