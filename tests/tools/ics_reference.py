#!/usr/bin/python3
"""A second reader of iCalendar files, independent of the program: python-icalendar
reads the file and dateutil expands the repetitions. Prints the events of the twelve
months from January of YEAR as dates-file lines, as `cardcal-export dates` does.

usage: ics_reference.py FILE.ics YEAR
"""
import datetime
import sys

import icalendar
from dateutil import rrule, tz

JAPAN = tz.gettz("Asia/Tokyo")


def japan_date(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            return value.date()  # floating: taken as Japan time
        return value.astimezone(JAPAN).date()
    return value


def days_of(start, length):
    if not isinstance(start, datetime.datetime):
        days = max(1, length.days)
        return start, start + datetime.timedelta(days=days - 1)
    first = japan_date(start)
    if length <= datetime.timedelta(0):
        return first, first
    last = japan_date(start + length - datetime.timedelta(seconds=1))
    return first, max(first, last)


def main():
    path, year = sys.argv[1], int(sys.argv[2])
    first_shown = datetime.date(year, 1, 1)
    last_shown = datetime.date(year, 12, 31)
    with open(path, "rb") as handle:
        calendar = icalendar.Calendar.from_ical(handle.read())
    lines = []
    for event in calendar.walk("VEVENT"):
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        start = event.decoded("DTSTART")
        if "DTEND" in event:
            length = event.decoded("DTEND") - start
        elif "DURATION" in event:
            length = event.decoded("DURATION")
        else:
            length = datetime.timedelta(days=1 if not isinstance(start, datetime.datetime) else 0)
        starts = [start]
        if "RRULE" in event:
            rule = rrule.rrulestr(event["RRULE"].to_ical().decode(), dtstart=start)
            limit = last_shown + datetime.timedelta(days=2)
            starts = []
            for occurrence in rule:
                day = occurrence.date() if isinstance(occurrence, datetime.datetime) else occurrence
                if day > limit:
                    break
                starts.append(occurrence)
        excluded = []
        exdates = event.get("EXDATE", [])
        for group in exdates if isinstance(exdates, list) else [exdates]:
            excluded.extend(item.dt for item in group.dts)
        name = str(event.get("SUMMARY", "")).replace("\t", " ")
        for occurrence in starts:
            if occurrence in excluded:
                continue
            first, last = days_of(occurrence, length)
            if last < first_shown or first > last_shown:
                continue
            when = first.isoformat() + ("" if last == first else ".." + last.isoformat())
            lines.append((first, last, when + "\t予定\t" + name))
    lines.sort(key=lambda line: (line[0], line[1]))
    sys.stdout.write("".join(line[2] + "\n" for line in lines))


if __name__ == "__main__":
    main()
