"""Merge printing at scale: the member card of examples/ over generated tables of 500,
1,000 and 5,000 rows, each a new cardcal-export process writing one PDF, and gLabels 3's
batch tool merging the same 1,000 rows beside it when it is installed. Prints a Markdown
table: wall time, cards a second, peak memory (the kernel's maximum resident set, from
GNU time), the PDF's size and its bytes a sheet, and the targets with PASS or MISS.

Usage: merge.py CARDCAL_EXPORT WORK_DIR [RUNS]

Each job runs RUNS times (default 3) and keeps its lowest wall time; the peak memory and
the file are those of that run. The table is the member list of examples/members.csv
repeated, each row with its own number and e-mail address, so every QR code differs.
"""

import csv
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ROWS = (500, 1000, 5000)
PEER_ROWS = 1000
CARDS_A_SHEET = 10

# The targets.
PEER_RATIO = 0.25        # time at 1,000 rows against gLabels'
KB_A_SHEET = 60.0
PEAK_MB = 80.0           # at 5,000 rows
PEAK_GROWTH_MB = 20.0    # from 500 to 5,000 rows


def write_table(path, rows):
    with open(ROOT / "examples" / "members.csv", encoding="utf-8", newline="") as f:
        members = list(csv.reader(f))
    head, body = members[0], members[1:]
    with open(path, "w", encoding="utf-8", newline="") as f:
        out = csv.writer(f)
        out.writerow(head)
        for i in range(rows):
            row = list(body[i % len(body)])
            row[0] = str(i + 1)
            row[6] = f"member{i + 1}@example.jp"
            out.writerow(row)


def timed(command, cwd, runs):
    """Lowest wall time in seconds with that run's peak memory in MB, or None."""
    best = None
    for _ in range(runs):
        result = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + command, cwd=cwd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            print(f"{command[0]}: {result.stderr.strip()[-400:]}", file=sys.stderr)
            return None
        match = re.search(r"([\d.]+) (\d+)\s*$", result.stderr)
        seconds, peak = float(match.group(1)), int(match.group(2)) / 1024
        if best is None or seconds < best[0]:
            best = (seconds, peak)
    return best


def verdict(ok):
    return "PASS" if ok else "MISS"


def main():
    tool = str(Path(sys.argv[1]).resolve())
    work = Path(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    design = ROOT / "examples" / "member-card.kcrd"
    results = {}
    for rows in ROWS:
        table = work / f"members-{rows}.csv"
        write_table(table, rows)
        out = work / f"merged-{rows}.pdf"
        measured = timed([tool, "card", "--merge", str(table), str(design), str(out)], work, runs)
        if measured:
            results[rows] = measured + (out.stat().st_size,)

    peer = None
    if shutil.which("glabels-3-batch"):
        shutil.copy(ROOT / "bench" / "member-cards.glabels", work / "member-cards.glabels")
        peer = timed(["glabels-3-batch", "-o", "glabels.pdf", "member-cards.glabels"], work, runs)
        if peer:
            peer += ((work / "glabels.pdf").stat().st_size,)

    print("| rows | cardcal-export | cards/s | peak memory | PDF | a sheet | gLabels 3 batch |")
    print("|---|---|---|---|---|---|---|")
    for rows, (seconds, peak, size) in results.items():
        sheets = -(-rows // CARDS_A_SHEET)
        beside = "—"
        if peer and rows == PEER_ROWS:
            beside = (f"{peer[0]:.2f} s, {peer[1]:.0f} MB, {peer[2] / 1e6:.1f} MB of PDF "
                      f"(ratio {seconds / peer[0]:.3f})")
        print(f"| {rows:,} | {seconds:.2f} s | {rows / seconds:.0f} | {peak:.0f} MB | "
              f"{size / 1e6:.1f} MB | {size / sheets / 1024:.1f} KB | {beside} |")
    print()
    if PEER_ROWS in results and peer:
        ratio = results[PEER_ROWS][0] / peer[0]
        print(f"- {PEER_ROWS:,} rows beside gLabels: {ratio:.3f} × its time, target ≤ "
              f"{PEER_RATIO} × peer: {verdict(ratio <= PEER_RATIO)}")
    elif PEER_ROWS in results:
        print("- gLabels 3 (glabels-3-batch) is not installed: no side-by-side time")
    for rows, (seconds, peak, size) in results.items():
        per_sheet = size / -(-rows // CARDS_A_SHEET) / 1024
        print(f"- {rows:,} rows: {per_sheet:.1f} KB a sheet, target ≤ {KB_A_SHEET:.0f} KB: "
              f"{verdict(per_sheet <= KB_A_SHEET)}")
    if ROWS[0] in results and ROWS[-1] in results:
        low, high = results[ROWS[0]][1], results[ROWS[-1]][1]
        print(f"- peak memory at {ROWS[-1]:,} rows {high:.0f} MB, target ≤ {PEAK_MB:.0f} MB: "
              f"{verdict(high <= PEAK_MB)}; {high - low:+.0f} MB from {ROWS[0]:,} rows, "
              f"target ≤ {PEAK_GROWTH_MB:.0f} MB: {verdict(high - low <= PEAK_GROWTH_MB)}")
    return 0 if len(results) == len(ROWS) else 1


if __name__ == "__main__":
    sys.exit(main())
