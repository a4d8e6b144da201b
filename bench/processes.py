"""Times the export tool as whole processes, beside the programs users would otherwise
reach for, and prints the figures as a Markdown table.

Usage: processes.py CARDCAL_EXPORT WORK_DIR [RUNS [FLOOR_PROGRAM]]

Every job is a new process from exec to exit, timed by hyperfine after warm-up runs,
so the loader, the libraries' start and the font set-up count as they do for a user.
The peers run when they are installed: gLabels 3's batch tool writes the same ten-card
sheet (bench/ten-cards.glabels), pcal piped to ps2pdf the year. On a shared machine
the lowest time is the least disturbed run; the median shows how far the load moved it,
and the CPU time (user + system) is what the process itself spent.

FLOOR_PROGRAM (bench/ProcessFloor.cpp) is timed beside them: the framework the page
runner uses, loaded only, and then started with one font measured. No drawing job
can end before it, so the table also says how much of each target it leaves.
"""

import json
import shutil
import subprocess
import sys
from pathlib import Path

BENCH = Path(__file__).resolve().parent
YEAR = "2026"

# The targets: a job's lowest time against its peer's, or in milliseconds.
CARD_PDF_PEER_RATIO = 0.05
CALENDAR_PDF_PEER_RATIO = 0.25
VERSION_TARGET_MS = 10.0


def hyperfine(name, command, work, runs, shell=False):
    """Lowest and median wall time and mean CPU time (user + system) in ms of the
    command, or None when it failed."""
    out = work / f"{name}.json"
    args = ["hyperfine", "--warmup", "3", "--runs", str(runs), "--style", "none",
            "--export-json", str(out)]
    if not shell:
        args.append("--shell=none")
    result = subprocess.run(args + [command], cwd=work, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        print(f"{name}: {result.stderr.strip()}", file=sys.stderr)
        return None
    times = json.loads(out.read_text())["results"][0]
    return times["min"] * 1000, times["median"] * 1000, (times["user"] + times["system"]) * 1000


def peer_commands(work):
    """The peer jobs that can run on this machine: (name, command, needs a shell)."""
    peers = {}
    if shutil.which("glabels-3-batch"):
        # The project and its picture side by side in the working directory, so the
        # picture is found whichever of the two gLabels resolves its name against.
        shutil.copy(BENCH / "ten-cards.glabels", work)
        shutil.copy(BENCH.parent / "resources" / "sample-picture.png", work)
        peers["glabels"] = ("glabels-3-batch -o peer-cards.pdf ten-cards.glabels", False)
    if shutil.which("pcal") and shutil.which("ps2pdf"):
        peers["pcal"] = (f"pcal -e -w {YEAR} | ps2pdf - peer-calendar.pdf", True)
    return peers


def cell(times):
    if times is None:
        return "—"
    return f"{times[0]:.1f} ms (median {times[1]:.1f}, CPU {times[2]:.1f})"


def main():
    tool = Path(sys.argv[1]).resolve()
    work = Path(sys.argv[2]).resolve()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    floor = Path(sys.argv[4]).resolve() if len(sys.argv) > 4 else None
    work.mkdir(parents=True, exist_ok=True)

    jobs = [
        ("card --sample x.pdf", "card-pdf", f"{tool} card --sample x.pdf", "glabels"),
        ("card --sample x.emf", "card-emf", f"{tool} card --sample x.emf", None),
        ("card --sample x.png", "card-png", f"{tool} card --sample x.png", None),
        (f"calendar --year {YEAR} x.pdf", "calendar-pdf", f"{tool} calendar --year {YEAR} x.pdf",
         "pcal"),
        ("--version", "version", f"{tool} --version", None),
    ]
    floors = [("floor: framework loaded", "floor-load", f"{floor} --load-only"),
              ("floor: framework started, one font", "floor-font", f"{floor}")] if floor else []
    peers = peer_commands(work)
    peer_times = {name: hyperfine(name, command, work, runs, shell)
                  for name, (command, shell) in peers.items()}
    targets = {"glabels": CARD_PDF_PEER_RATIO, "pcal": CALENDAR_PDF_PEER_RATIO}
    peer_names = {"glabels": "gLabels 3 batch", "pcal": "pcal + ps2pdf"}

    print(f"{runs} runs after 3 warm-up runs each: lowest wall time (median wall time, "
          f"mean CPU time of user and system)")
    print()
    print("| job | cardcal-export | peer | ratio | target |")
    print("|---|---|---|---|---|")
    for label, name, command, peer in jobs:
        times = hyperfine(name, command, work, runs)
        peer_cell, ratio, target = "—", "—", "—"
        if peer:
            target = f"≤ {targets[peer]:g} × peer"
            peer_time = peer_times.get(peer)
            peer_cell = f"{peer_names[peer]}: {cell(peer_time)}" if peer_time else \
                f"{peer_names[peer]}: not installed"
            if times and peer_time:
                value = times[0] / peer_time[0]
                ratio = f"{value:.3f} {'PASS' if value <= targets[peer] else 'MISS'}"
        elif name == "version":
            target = f"≤ {VERSION_TARGET_MS:g} ms"
            if times:
                ratio = "PASS" if times[0] <= VERSION_TARGET_MS else "MISS"
        print(f"| `{label}` | {cell(times)} | {peer_cell} | {ratio} | {target} |")
    floor_times = {}
    for label, name, command in floors:
        floor_times[name] = hyperfine(name, command, work, runs)
        print(f"| {label} | {cell(floor_times[name])} | — | — | — |")
    font_floor = floor_times.get("floor-font")
    if font_floor:
        print()
        for peer, job in (("glabels", "card sheet PDF"), ("pcal", "calendar PDF")):
            if peer_times.get(peer):
                budget = targets[peer] * peer_times[peer][0]
                print(f"The target leaves the {job} {budget:.1f} ms; the floor alone takes "
                      f"{font_floor[0]:.1f} ms of it ({font_floor[0] / budget:.0%}).")


if __name__ == "__main__":
    main()
