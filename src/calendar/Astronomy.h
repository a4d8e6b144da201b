#pragma once

// The Sun and the Moon as a calendar needs them: apparent geocentric ecliptic
// longitudes of the equinox of date (VSOP87 and ELP 2000-82B through libnova,
// precessed from J2000 and given nutation and aberration here), the instants at
// which they reach a longitude or an elongation, and the difference between
// terrestrial and universal time. Julian days: jdTT in terrestrial time, jdUT in
// universal time.

// The years for which the instants are trusted to well under a minute: outside
// them the difference of the two time scales is a guess.
inline constexpr int kFirstAstronomyYear = 1900;
inline constexpr int kLastAstronomyYear = 2199;

// TT - UT in seconds at a Julian day (UT): the polynomials of Espenak and Meeus
// (NASA's Five Millennium Canon of Solar Eclipses), with the values the IERS
// observed from 2005 to 2025 in place of their forecast for those years.
double DeltaTSeconds(double jdUT);

// Apparent longitudes in degrees, 0 <= value < 360.
double SunApparentLongitude(double jdTT);
double MoonApparentLongitude(double jdTT);

// The instant (jdUT) at which the Sun's apparent longitude is longitude degrees,
// the one nearest nearJdUT (within about half a year).
double SolarLongitudeInstant(double longitude, double nearJdUT);

// The instant (jdUT) of phase of lunation: the Moon's apparent longitude less the
// Sun's is phase * 90 degrees (0 new moon, 1 first quarter, 2 full, 3 last
// quarter). Lunation 0 is the new moon of 6 January 2000.
double MoonPhaseInstant(int lunation, int phase);
// The lunation whose new moon comes last at or before jdUT, give or take one: a
// start for a search.
int LunationNear(double jdUT);
