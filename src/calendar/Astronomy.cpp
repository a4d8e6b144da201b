#include "calendar/Astronomy.h"

#include <libnova/lunar.h>
#include <libnova/nutation.h>
#include <libnova/solar.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kDegree = std::numbers::pi / 180;
constexpr double kArcsecond = kDegree / 3600;

double wrapDegrees(double value)
{
    value = std::fmod(value, 360.0);
    return value < 0 ? value + 360 : value;
}

// -180 < value <= 180.
double signedDegrees(double value)
{
    value = wrapDegrees(value);
    return value > 180 ? value - 360 : value;
}

// Ecliptic coordinates (degrees) of J2000 brought to the mean ecliptic and equinox
// of date (Meeus, Astronomical Algorithms, 21.5 and 21.6 with T = 0). libnova's
// Sun and Moon are both referred to J2000.
double precessedLongitude(double longitude, double latitude, double jdTT)
{
    const double t = (jdTT - kJ2000) / kDaysPerCentury;
    const double eta = (47.0029 * t - 0.03302 * t * t + 0.000060 * t * t * t) * kArcsecond;
    const double pi = 174.876384 * kDegree + (-869.8089 * t + 0.03536 * t * t) * kArcsecond;
    const double p = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) * kArcsecond;
    const double lambda = longitude * kDegree;
    const double beta = latitude * kDegree;
    const double a =
        std::cos(eta) * std::cos(beta) * std::sin(pi - lambda) - std::sin(eta) * std::sin(beta);
    const double b = std::cos(beta) * std::cos(pi - lambda);
    return wrapDegrees((p + pi - std::atan2(a, b)) / kDegree);
}

double nutationInLongitude(double jdTT)
{
    ln_nutation nutation{};
    ln_get_nutation(jdTT, &nutation);
    return nutation.longitude;
}

// ELP terms below this are left out: the sum then stays within 0.05" of the whole
// series at a tenth of its cost.
constexpr double kMoonPrecision = 1e-8;

// The Moon's elongation from the Sun less phase * 90, -180..180 degrees.
double phaseAngle(double jdTT, int phase)
{
    return signedDegrees(MoonApparentLongitude(jdTT) - SunApparentLongitude(jdTT) - phase * 90.0);
}

double toTT(double jdUT)
{
    return jdUT + DeltaTSeconds(jdUT) / 86400;
}

// jdUT of the root of f (degrees, rising by about rate degrees a day) near start,
// by secant steps; f is taken in TT.
template <typename F> double solveInUT(F f, double startUT, double rate)
{
    double x0 = startUT;
    double f0 = f(toTT(x0));
    double x1 = x0 - f0 / rate;
    for (int step = 0; step < 30; ++step) {
        const double f1 = f(toTT(x1));
        const double slope = x1 != x0 ? (f1 - f0) / (x1 - x0) : rate;
        // A slope far from the expected rate means a wrap across +-180: step by the rate.
        const double next = x1 - f1 / (slope > rate / 4 && slope < rate * 4 ? slope : rate);
        x0 = x1;
        f0 = f1;
        x1 = next;
        if (std::abs(x1 - x0) < 1e-7) // below 0.01 s
            break;
    }
    return x1;
}

constexpr double kSynodicMonth = 29.530588861;
constexpr double kFirstNewMoon2000 = 2451550.09766; // Meeus 49.1, TT
constexpr double kTropicalYear = 365.242189;

} // namespace

double DeltaTSeconds(double jdUT)
{
    const double y = 2000 + (jdUT - kJ2000) / 365.25;
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * std::pow(t, 3) -
               0.0004473624 * std::pow(t, 4) + std::pow(t, 5) / 233174;
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) -
               0.000197 * std::pow(t, 4);
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + std::pow(t, 3) / 2547;
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - std::pow(t, 3) / 718;
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) +
               0.000651814 * std::pow(t, 4) + 0.00002373599 * std::pow(t, 5);
    }
    // The 2005-2050 polynomial runs ahead of the Earth by five seconds in the 2020s:
    // the observed values up to 2025, then a straight way to the long-term curve.
    static constexpr std::array<double, 5> observed = {64.69, 66.07, 67.64, 69.36, 69.20};
    if (y < 2025) {
        const double at = (y - 2005) / 5;
        const auto index = static_cast<size_t>(at);
        return observed[index] + (observed[index + 1] - observed[index]) * (at - index);
    }
    if (y < 2050) {
        const double at2050 = -20 + 32 * 2.3 * 2.3 - 0.5628 * 100;
        return observed.back() + (at2050 - observed.back()) * (y - 2025) / 25;
    }
    const double u = (y - 1820) / 100;
    if (y < 2150)
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    return -20 + 32 * u * u;
}

double SunApparentLongitude(double jdTT)
{
    ln_helio_posn sun{};
    ln_get_solar_geom_coords(jdTT, &sun);
    // The Sun's latitude stays below 1", so the J2000 longitude precesses alone.
    const double aberration = -20.4898 / 3600 / sun.R;
    return wrapDegrees(precessedLongitude(sun.L, sun.B, jdTT) + nutationInLongitude(jdTT) +
                       aberration);
}

double MoonApparentLongitude(double jdTT)
{
    ln_lnlat_posn moon{};
    ln_get_lunar_ecl_coords(jdTT, &moon, kMoonPrecision);
    return wrapDegrees(precessedLongitude(moon.lng, moon.lat, jdTT) + nutationInLongitude(jdTT));
}

double SolarLongitudeInstant(double longitude, double nearJdUT)
{
    const auto f = [longitude](double jdTT) {
        return signedDegrees(SunApparentLongitude(jdTT) - longitude);
    };
    const double rate = 360 / kTropicalYear;
    // First the mean Sun, to land within a few days.
    const double start =
        nearJdUT - signedDegrees(SunApparentLongitude(toTT(nearJdUT)) - longitude) / rate;
    return solveInUT(f, start, rate);
}

int LunationNear(double jdUT)
{
    return static_cast<int>(std::floor((jdUT - kFirstNewMoon2000) / kSynodicMonth));
}

double MoonPhaseInstant(int lunation, int phase)
{
    const double mean = kFirstNewMoon2000 + (lunation + phase / 4.0) * kSynodicMonth;
    const double rate = 360 / kSynodicMonth;
    return solveInUT([phase](double jdTT) { return phaseAngle(jdTT, phase); }, mean, rate);
}
