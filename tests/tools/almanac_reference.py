#!/usr/bin/env python3
"""Checks the lines of `cardcal-export almanac` against PyEphem.

almanac_reference.py FIRST LAST LINES

LINES is the tool's output for the years FIRST..LAST. PyEphem (libastro's own
VSOP87 and ELP series and its own TT - UT) gives the solar terms and the moon's
phases afresh; the lunar months are counted from them here by the
Observatory's rules: a month begins on the JST day of a new moon, the month of
the winter solstice is the eleventh, and only where thirteen months lie between
two such months is the first month without a principal term a leap month.

Every event must fall on the same JST day and within the tolerance in minutes
(wider after 2040, where both programs guess TT - UT); every day must have the
same lunar date and 六曜. Prints a summary; exits 1 on any difference.
"""
import bisect
import datetime
import math
import sys

import ephem

JST = 9 * ephem.hour
TERMS = ["春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑", "大暑", "立秋", "処暑", "白露",
         "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄"]
PHASES = ["新月", "上弦", "満月", "下弦"]
ROKUYO = ["大安", "赤口", "先勝", "友引", "先負", "仏滅"]  # by (month + day) % 6


def jst_date(instant):
    return ephem.Date(instant + JST).datetime().date()


def sun_longitude(instant):
    sun = ephem.Sun(ephem.Date(instant))
    ecliptic = ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=instant), epoch=instant)
    return math.degrees(ecliptic.lon)


def solar_term(longitude, near):
    """The instant near `near` at which the Sun's apparent longitude is `longitude`."""
    t = near
    for _ in range(50):
        delta = (sun_longitude(t) - longitude + 180) % 360 - 180
        step = -delta / 0.9856
        t += step
        if abs(step) < 1e-7:
            break
    return t


def solar_terms(start, end):
    """Every (term index, instant) from start to end."""
    index = int(sun_longitude(start) // 15)
    t = solar_term(index * 15, start)
    found = []
    while t < end:
        found.append((index, t))
        index = (index + 1) % 24
        t = solar_term(index * 15, t + 15.2)
    return found


def moon_phases(start, end):
    found = []
    for phase, step in enumerate([ephem.next_new_moon, ephem.next_first_quarter_moon,
                                  ephem.next_full_moon, ephem.next_last_quarter_moon]):
        t = step(start)
        while t < end:
            found.append((phase, float(t)))
            t = step(t + 1)
    return found


def lunar_dates(first, last, terms, new_moons):
    starts = sorted({jst_date(t) for t in new_moons})
    principal = [0] * len(starts)
    solstice_months = []
    for index, instant in terms:
        if index % 2:
            continue
        month = bisect.bisect_right(starts, jst_date(instant)) - 1
        principal[month] += 1
        if index == 18:
            solstice_months.append(month)
    months = []
    for a, b in zip(solstice_months, solstice_months[1:]):
        leap_left = b - a == 13
        number = 11
        for month in range(a, b):
            leap = leap_left and month != a and principal[month] == 0
            if leap:
                leap_left = False
            elif month != a:
                number = number % 12 + 1
            months.append((starts[month], number, leap))
    result = {}
    day = first
    while day <= last:
        k = bisect.bisect_right([m[0] for m in months], day) - 1
        start, number, leap = months[k]
        result[day] = (number, (day - start).days + 1, leap)
        day += datetime.timedelta(days=1)
    return result


def main():
    first_year, last_year, lines_file = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    first, last = datetime.date(first_year, 1, 1), datetime.date(last_year, 12, 31)
    # From the solstice before the first year to the one after the last.
    begin = ephem.Date(f"{first_year - 1}/11/1")
    end = ephem.Date(f"{last_year + 2}/2/1")
    terms = solar_terms(begin, end)
    phases = moon_phases(begin, end)
    lunar = lunar_dates(first, last, terms, [t for phase, t in phases if phase == 0])

    expected = {}
    for kind, events in ((TERMS, terms), (PHASES, [(p, t) for p, t in phases])):
        for index, instant in events:
            day = jst_date(instant)
            if first <= day <= last:
                minutes = (instant + JST - math.floor(instant + JST - 0.5) - 0.5) * 1440
                expected.setdefault(day, []).append((kind[index], minutes))

    failures = 0
    worst = {"before 2040": 0.0, "from 2040": 0.0}
    near_midnight = 0
    days = 0
    for line in open(lines_file, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        day = datetime.date.fromisoformat(fields[0])
        days += 1
        number, date, leap = lunar[day]
        want = ("閏" if leap else "") + f"{number}/{date}"
        if fields[1] != want or fields[2] != ROKUYO[(number + date) % 6]:
            failures += 1
            print(f"{day}: {fields[1]} {fields[2]}, PyEphem gives {want} {ROKUYO[(number + date) % 6]}")
        got = {}
        for field in fields[3:]:
            name, time = field.split(" ")
            got[name] = int(time[:2]) * 60 + int(time[3:])
        want_events = dict(expected.get(day, []))
        if set(got) != set(want_events):
            failures += 1
            print(f"{day}: {sorted(got)}, PyEphem gives {sorted(want_events)}")
            continue
        for name, minutes in want_events.items():
            if name == "新月" and (minutes < 10 or minutes > 1430):
                near_midnight += 1
            difference = abs(got[name] - minutes)
            period = "before 2040" if day.year < 2040 else "from 2040"
            worst[period] = max(worst[period], difference)
            tolerance = 2 if day.year < 2040 else 3
            if difference > tolerance:
                failures += 1
                print(f"{day}: {name} {got[name]} min, PyEphem gives {minutes:.1f}")
    if days != (last - first).days + 1:
        failures += 1
        print(f"{days} lines for {(last - first).days + 1} days")
    print(f"{days} days, {sum(len(v) for v in expected.values())} events, "
          f"{near_midnight} new moons within 10 minutes of midnight; largest difference "
          + ", ".join(f"{k} {v:.2f} min" for k, v in worst.items())
          + f"; {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
