"""Prints the benchmark figures as ratios against their baselines from one run.

Usage: report.py RESULTS_DIR LOAD_BEFORE LOAD_AFTER CORES

A time is the process CPU time of one iteration, the lowest of the repetitions: on
a shared machine the least disturbed repetition is the best estimate of the cost.
Beside each ratio stand the ratio of the wall-clock minima and that of the CPU
medians, to show how far the load moved it.
"""

import json
import statistics
import sys
from pathlib import Path

# (figure, measured benchmark, baseline benchmark, target ratio)
TIMED = [
    ("calendar page: metafile + playback / direct", "CalendarMetafile", "CalendarDirect", 1.3),
    ("card sheet: metafile + playback / direct", "SheetMetafile", "SheetDirect", 1.3),
    ("sheet of turned items: metafile / all upright", "TurnedItemsSheetMetafile/Turned",
     "TurnedItemsSheetMetafile/UprightBaseline", 1.5),
    ("card view at zoom 30 / white fill", "CardViewZoom30", "CardViewFillWhite", 5.0),
    ("card file save + open / plain streams", "CardFileSaveOpen", "PlainFileStreams", 1.5),
    ("calendar with 六曜, solar terms, moon / without", "CalendarAlmanacKept",
     "CalendarWithoutAlmanac", 3.0),
    ("autosave snapshot (GUI thread) / card file save", "RecoverySnapshot", "CardFileSave", 0.25),
]
# A large Holidays.txt read and the calendar page drawn with it, as the window does
# at start: well under a second on any machine. (figure, benchmark run)
HOLIDAYS_FILES = [
    ("10,000-rule Holidays.txt: read and draw", "CalendarHolidaysFile/10000/0"),
    ("8,000 rules + 8,000 one-offs: read and draw", "CalendarHolidaysFile/8000/8000"),
    ("10,000 rules + 10,000 one-offs: read and draw", "CalendarHolidaysFile/10000/10000"),
]
HOLIDAYS_FILE_TARGET_MS = 250.0
# The calendar's inputs at a size and at twice that size: the time at most about
# doubles. (figure, benchmark at the size, benchmark at twice the size)
DOUBLED_INPUTS = [
    ("iCalendar extra dates, 75,000 -> 150,000", "IcsExtraDates/75000", "IcsExtraDates/150000"),
    ("hourly rule + unrelated lines, 50,000 -> 100,000", "IcsUnrelatedProperties/50000",
     "IcsUnrelatedProperties/100000"),
    ("six-minute rule + exclusions, 10,000 -> 20,000", "IcsExclusions/10000",
     "IcsExclusions/20000"),
    ("iCalendar name of 4 MB -> 8 MB", "IcsLongSummary/4194304", "IcsLongSummary/8388608"),
    ("rules that never match, 500 -> 1,000", "IcsNeverMatching/500", "IcsNeverMatching/1000"),
    ("dates file + page, 40,000 -> 80,000 spans", "DatesFileDistinct/40000",
     "DatesFileDistinct/80000"),
    ("page with a name of 0.5 -> 1 million letters", "LegendLongName/500000",
     "LegendLongName/1000000"),
]
DOUBLED_TARGET = 2.6
START_TARGET = 1.5
EMF_SIZE_TARGET_BYTES = 100 * 1000
MEMORY_TARGET = 1.5


def load_runs(path):
    """Per benchmark: CPU and real times (ms) of the repetitions, and its counters."""
    runs = {}
    for entry in json.loads(path.read_text())["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        if entry.get("error_occurred"):
            sys.exit(f"benchmark {entry['run_name']} failed: {entry.get('error_message')}")
        run = runs.setdefault(entry["run_name"], {"cpu": [], "real": [], "counters": entry})
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        run["cpu"].append(entry["cpu_time"] * scale)
        run["real"].append(entry["real_time"] * scale)
    return runs


def load_processes(path):
    """Lowest first-paint time (ms), peak memory (KiB) and anonymous resident memory
    at the end (KiB) of the process runs."""
    rows = [line.split() for line in path.read_text().splitlines() if line.strip()]
    return tuple(min(float(r[i]) for r in rows) for i in range(3))


def verdict(ok):
    return "PASS" if ok else "MISS"


def row(name, value, target, ok, detail=""):
    print(f"{name:<46} {value:>9} {target:>9} {verdict(ok):>6}   {detail}")


def main():
    results = Path(sys.argv[1])
    load_before, load_after, cores = sys.argv[2], sys.argv[3], sys.argv[4]
    runs = load_runs(results / "times.json")

    print(f"load average before: {load_before}, after: {load_after} ({cores} cores)")
    # The one-minute averages: the machine's load while the benchmarks ran.
    if max(float(load_before.split()[0]), float(load_after.split()[0])) > float(cores):
        print("the machine was loaded: absolute times are noise, the ratios less so")
    print()
    print(f"{'figure':<46} {'measured':>9} {'target':>9} {'result':>6}   details")
    print("-" * 110)
    for name, measured, baseline, target in TIMED:
        m, b = runs[measured], runs[baseline]
        ratio = min(m["cpu"]) / min(b["cpu"])
        wall = min(m["real"]) / min(b["real"])
        median = statistics.median(m["cpu"]) / statistics.median(b["cpu"])
        row(name, f"{ratio:.2f}x", f"<= {target:g}x", ratio <= target,
            f"{min(m['cpu']):.2f} / {min(b['cpu']):.2f} ms; wall {wall:.2f}x, median {median:.2f}x")

    app_ms, app_kib, app_anon = load_processes(results / "app-process.txt")
    empty_ms, empty_kib, empty_anon = load_processes(results / "empty-process.txt")
    ratio = app_ms / empty_ms
    row("program start to first paint / empty window", f"{ratio:.2f}x", f"<= {START_TARGET:g}x",
        ratio <= START_TARGET, f"{app_ms:.1f} / {empty_ms:.1f} ms from main(), new processes")

    emf = int(runs["CalendarMetafile"]["counters"]["emf_bytes"])
    row("calendar page EMF size", f"{emf / 1000:.1f} KB", "<= 100 KB", emf <= EMF_SIZE_TARGET_BYTES,
        f"{emf} bytes")

    built_in = min(runs["CalendarBuiltInHolidays"]["cpu"])
    for name, run in HOLIDAYS_FILES:
        ms = min(runs[run]["cpu"])
        row(name, f"{ms:.1f} ms", f"<= {HOLIDAYS_FILE_TARGET_MS:g} ms",
            ms <= HOLIDAYS_FILE_TARGET_MS,
            f"{int(runs[run]['counters']['file_bytes']) // 1000} KB file; "
            f"{ms / built_in:.1f}x the built-in rules ({built_in:.1f} ms)")

    # A year not drawn before: its almanac worked out while the page waits.
    ms = min(runs["CalendarAlmanacNewYear"]["cpu"])
    row("calendar with the almanac of a new year", f"{ms:.1f} ms",
        f"<= {HOLIDAYS_FILE_TARGET_MS:g} ms", ms <= HOLIDAYS_FILE_TARGET_MS,
        f"{ms / min(runs['CalendarWithoutAlmanac']['cpu']):.1f}x the page without it")

    for name, single, double in DOUBLED_INPUTS:
        once, twice = min(runs[single]["cpu"]), min(runs[double]["cpu"])
        row(name, f"{twice / once:.2f}x", f"<= {DOUBLED_TARGET:g}x", twice / once <= DOUBLED_TARGET,
            f"{once:.1f} -> {twice:.1f} ms")

    ratio = app_kib / empty_kib
    row("peak memory after both pages / empty window", f"{ratio:.2f}x", f"<= {MEMORY_TARGET:g}x",
        ratio <= MEMORY_TARGET, f"VmHWM {app_kib / 1024:.1f} / {empty_kib / 1024:.1f} MiB")

    print()
    print("for information:")
    decode = min(runs["PictureDecode"]["cpu"])
    container = min(runs["CardFileSaveOpen"]["cpu"]) - decode
    plain = min(runs["PlainFileStreams"]["cpu"])
    print(f"  card file less one picture decode on warm memory: {container / plain:.2f}x plain "
          f"streams (the decode alone: {decode:.1f} ms; on fresh memory it costs far more)")
    save, open_ = min(runs["CardFileSave"]["cpu"]), min(runs["CardFileOpen"]["cpu"])
    print(f"  card file saved alone: {save:.1f} ms, opened alone: {open_:.1f} ms "
          f"(CPU; the flush to the disk on saving waits beyond that)")
    warm, empty = min(runs["StartToFirstPaint"]["cpu"]), min(runs["EmptyMainWindow"]["cpu"])
    print(f"  main window built and painted again in a warm process: {warm:.2f} ms, "
          f"an empty main window {empty:.3f} ms")
    print(f"  resident memory not mapped from files, at the end: {app_anon / 1024:.1f} / "
          f"{empty_anon / 1024:.1f} MiB (the rest of the peak: libraries and fonts mapped "
          f"read-only)")
    for rows in (500, 1000, 5000):
        merge = runs[f"BM_MergeMembersToPdf/{rows}/iterations:2"]
        cards = rows / (min(merge["real"]) / 1000)
        print(f"  member cards merged from {rows:,} rows into one PDF: {cards:.0f} cards a "
              f"second, {merge['counters']['bytes_a_sheet'] / 1024:.1f} KB a sheet")
    base = runs["BM_BaselineSheetsWithoutFieldsToPdf/1000/iterations:2"]
    merge = runs["BM_MergeMembersToPdf/1000/iterations:2"]
    print(f"  1,000 rows merged / as many sheets of a card without fields: "
          f"{min(merge['cpu']) / min(base['cpu']):.2f}x (peak memory and gLabels beside it: "
          f"bash scripts/bench.sh --merge)")
    svg, png = (min(runs[f"CardViewZoom30Logo/{kind}"]["cpu"]) for kind in ("Svg", "PngBaseline"))
    print(f"  card view at zoom 30 with an 18 mm SVG logo: {svg:.2f} ms a repaint, "
          f"{png:.2f} ms with the logo as an 850-pixel PNG")
    sheet = runs["SheetMetafile"]["counters"]["emf_bytes"]
    print(f"  card sheet EMF size: {sheet / 1000:.0f} KB (the picture is stored once per card)")


if __name__ == "__main__":
    main()
