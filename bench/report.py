"""Prints the README's Measurements tables in Markdown from what bench/run.sh left in its folder.

Usage: python3 bench/report.py FOLDER

FOLDER holds, for each benchmark NAME, NAME.status ("ok", "skipped: why" or "failed: why") and
its figures: NAME.out ("key<TAB>value" lines) for the whole-process benchmarks, NAME.json for
Google Benchmark's programs and for the voice's tests; and machine.tsv, the machine at the start.
A row whose benchmark did not run says "not measured", and the reason follows its table. The exit
status is 1 when a benchmark that ran left out a figure that a row needs.
"""

import json
import math
import pathlib
import sys


class NotMeasured(Exception):
    """A figure that the run did not produce: which benchmark's, and why."""

    def __init__(self, name, why):
        super().__init__(name, why)
        self.name = name
        self.why = why


class Source:
    """The figures of one benchmark, by key."""

    def __init__(self, folder, name):
        self.name = name
        status_file = folder / f"{name}.status"
        self.status = "skipped: not run"
        if status_file.exists():
            self.status = status_file.read_text().strip()
        self.figures = {}
        if self.status != "ok":
            return
        if (folder / f"{name}.json").exists():
            self.figures = read_json(folder / f"{name}.json")
        elif (folder / f"{name}.out").exists():
            self.figures = read_tsv(folder / f"{name}.out")

    def __getitem__(self, key):
        if self.status != "ok":
            raise NotMeasured(self.name, self.status)
        if key not in self.figures:
            missing.append(f"{self.name}: {key}")
            raise NotMeasured(self.name, f"it ran but gave no figure `{key}`")
        return self.figures[key]


missing = []  # figures that a benchmark which ran did not give


def read_tsv(path):
    figures = {}
    for line in path.read_text().splitlines():
        key, _, value = line.partition("\t")
        try:
            figures[key] = float(value)
        except ValueError:
            figures[key] = value
    return figures


NANOSECONDS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_json(path):
    """Google Benchmark's runs (their time in ns, rate and counters) or a Google Test report
    (each test's properties, and whether it passed), flattened into keys."""
    report = json.loads(path.read_text())
    figures = {}
    for run in report.get("benchmarks", []):
        name = run["run_name"].split("/")[0]
        figures[f"{name}.ns"] = run["real_time"] * NANOSECONDS[run["time_unit"]]
        for key, value in run.items():
            if isinstance(value, (int, float)) and key not in ("real_time", "cpu_time"):
                figures[f"{name}.{key}"] = value
    for suite in report.get("testsuites", []):
        for test in suite["testsuite"]:
            name = test["name"]
            figures[f"{name}.passed"] = not test.get("failures")
            for key, value in test.items():
                try:
                    figures[f"{name}.{key}"] = float(value)
                except (TypeError, ValueError):
                    pass
    return figures


def number(value, decimals=0):
    """`value` with `decimals` digits after the point and a real minus sign."""
    return f"{value:.{decimals}f}".replace("-", "−")


def given(source, key, decimals=0):
    """A number that a row's label states (a count, a length of time, a scale): "N" when the run
    did not measure it."""
    try:
        return number(source[key], decimals)
    except NotMeasured:
        return "N"


class Table:
    """A Markdown table whose rows are filled by functions of the figures."""

    def __init__(self, *columns):
        self.columns = columns
        self.rows = []
        self.unmeasured = {}

    def row(self, label, figures, goal):
        """A row: `figures` are functions called with nothing, one for each figure cell (a list)
        or one for the only one; a figure that is not there makes its cell "not measured"."""
        cells = [label]
        for figure in figures if isinstance(figures, list) else [figures]:
            cells.append(self.cell(figure))
        self.rows.append(cells + [goal])

    def cell(self, make):
        if isinstance(make, str):
            return make
        try:
            return make()
        except NotMeasured as reason:
            self.unmeasured.setdefault(reason.name, []).append(reason.why)
            return "not measured"

    def print(self):
        print("| " + " | ".join(self.columns) + " |")
        print("|" + "---|" * len(self.columns))
        for cells in self.rows:
            print("| " + " | ".join(cells) + " |")
        for name, reasons in self.unmeasured.items():
            print(f"\nNot measured, `{name}`: {'; '.join(dict.fromkeys(reasons))}.")
        print()


def main():
    folder = pathlib.Path(sys.argv[1])
    machine = read_tsv(folder / "machine.tsv")
    sources = {
        name: Source(folder, name)
        for name in ("text_console_bench", "sound_bench", "voice_tests", "terminal_idle_bench",
                     "terminal_output_bench", "program_start_bench", "window_bench",
                     "web_page_bench", "web_audit_bench")
    }
    console = sources["text_console_bench"]
    sound = sources["sound_bench"]
    voice = sources["voice_tests"]
    idle = sources["terminal_idle_bench"]
    output = sources["terminal_output_bench"]
    start = sources["program_start_bench"]
    window = sources["window_bench"]
    web = sources["web_page_bench"]
    audit = sources["web_audit_bench"]

    print(f"Measured with `bash bench/run.sh` on {machine['date']}: {int(machine['cores'])} cores, "
          f"load average {machine['load']} at the start; release build of commit "
          f"{machine['commit']}; the run took {int(machine['minutes'])} min.")
    print()

    table = Table("What", "Figure", "Goal")
    table.row("CPU of a program idling at a key wait with six blinking cells, over "
              f"{given(idle, 'seconds')} s",
              lambda: f"{number(idle['cpu_percent'], 3)} % of one core", "below 0.5 %")

    def bytes_per(window_key):
        return (f"{number(output[f'{window_key}.one_cell'])} / "
                f"{number(output[f'{window_key}.ten_in_a_row_per_cell'], 1)} / "
                f"{number(output[f'{window_key}.row_per_cell'], 1)}")

    table.row("Bytes written to the terminal per blink phase (11 blinking cells; `--wide`)",
              lambda: f"{number(output['narrow_100.blink_phase'])} "
              f"({number(output['wide_100.blink_phase'])})", "only changed cells")
    table.row("Bytes for one changed cell / per cell in a run of 10 / per cell of a whole row "
              "(`--wide`)", lambda: f"{bytes_per('narrow_100')} ({bytes_per('wide_100')})",
              "a few bytes a cell")
    table.row("Bytes when nothing changed (`--wide`)",
              lambda: f"{number(output['narrow_100.nothing'])} "
              f"({number(output['wide_100.nothing'])})", "0")
    table.row("Console: two short items with line ends, scrolling",
              lambda: f"{number(console['BM_PrintShortItemsWithLineEnds.ns'])} ns", "")
    table.row("Console: `print_number` with \"###\"",
              lambda: f"{number(console['BM_PrintNumber.ns'])} ns", "")
    table.row("Tune lines as the tune files hold them: interpreted / interpreted and queued by "
              "`play()`",
              lambda: f"{number(sound['interpret_tune_lines.items_per_second'] / 1e6, 1)} / "
              f"{number(sound['play_tune_lines.items_per_second'] / 1e6, 1)} million a second", "")
    table.row("Sound: one second of audio rendered",
              lambda: f"{number(sound['render_one_second_of_a_tune.ns'] / 1e6, 2)} ms",
              "below 2 ms")

    def drift():
        # The onset lies in [-1, 0) samples from the exact moment when it falls in its own sample.
        onset = sound["render_ten_minutes_and_measure_the_drift.last_drift_samples"]
        player = sound["render_ten_minutes_and_measure_the_drift.player_gap_periods"]
        return (f"{number(math.floor(onset) + 1)} samples (onset {number(onset, 2)} samples "
                f"from the exact moment; the player {number(player)} periods off)")

    table.row("Sound: drift of the timeline over a 10-minute render at 48 kHz", drift, "0")
    legato = "play_a_foreground_tune_through_a_card"
    table.row(f"Sound: a {given(sound, legato + '.tune_s')} s legato tune in the "
              "foreground through a card's audio thread (blocks of 512 samples)",
              lambda: f"{number(sound[legato + '.silences_between_lines'])} silences between "
              f"lines, {number(sound[legato + '.late_periods'])} periods late, length within "
              f"{number(abs(sound[legato + '.length_error_samples']))} samples of the sum of its "
              "notes", "no silence, within 1024 samples")

    def held(test, text):
        return text if voice[f"{test}.passed"] else text + ", and the test FAILED"

    alias = "EveryNoteOfTheNotationIsAnAliasFreeSquareWaveAtItsLevel"
    table.row("Voice: alias power against the odd harmonics, every note of octaves 0 to 6, the "
              "worst note", lambda: held(alias, f"{number(voice[alias + '.worst_alias_db'], 1)} dB "
                                         "(its test holds it below "
                                         f"{number(voice[alias + '.worst_alias_limit_db'])} dB)"),
              "below −80 dB")
    bump = "StartingAndStoppingAToneAddsLittleBelowItsPitch"
    table.row("Voice: what the fades at a tone's start and end leave below its pitch, 100 Hz to "
              "2 kHz", lambda: held(bump, f"{number(voice[bump + '.quietest_bump_dbfs'], 1)} to "
                                    f"{number(voice[bump + '.loudest_bump_dbfs'], 1)} dBFS (its "
                                    "test holds it at most "
                                    f"{number(voice[bump + '.bump_limit_dbfs'])})"),
              "at most −26 dBFS")
    table.row("Window: start of `quendravolik` to the first frame of the menu, median of "
              f"{given(window, 'starts')} starts",
              lambda: f"{number(window['first_frame_ms'])} ms "
              f"({number(window['first_frame_min_ms'])}–{number(window['first_frame_max_ms'])}; "
              f"the window itself after {number(window['window_ms'])} ms)", "below 150 ms")
    table.row("Window: idle at the game's key wait (blinking squares and cursor), window "
              f"process and game together, over {given(window, 'idle_seconds')} s",
              lambda: f"{number(window['idle_together_percent'], 3)} % of one core (X server "
              f"{number(window['idle_server_percent'], 3)} %)", "below 0.1 %")
    table.row("Window: the same, full screen on a screen of 1366 × 768 (the page at 1.92 times, "
              "drawn sharp)",
              lambda: f"{number(window['idle_sharp_together_percent'], 3)} % of one core (X "
              f"server {number(window['idle_sharp_server_percent'], 3)} %)", "below 0.1 %")
    table.row("Window: resident memory",
              lambda: f"window process {number(window['window_process_mb'], 1)} MB, game "
              f"{number(window['game_mb'], 1)} MB", "window process below 20 MB")
    table.row("Window: of 52 letters typed 2 ms apart during a hand-over, lost or out of "
              f"order ({given(window, 'hand_over_runs')} runs)",
              lambda: f"{number(window['letters_lost'])} of {number(window['letters_typed'])}",
              "0")
    table.print()

    try:
        print(f"Programs on a pseudo terminal, medians of {number(start['runs'])} runs; beside "
              "them the terminal demo, a curses program that uses no sound, took "
              f"{number(start['baseline_ms'], 1)} ms from its exec to its first page.")
    except NotMeasured:
        print("Programs on a pseudo terminal.")
    print()
    table = Table("What", "No device", "Disk as a card", "Sound turned off", "Goal")
    setups = ("no_device", "disk_card", "muted")

    def per_setup(key, decimals=1, unit="ms"):
        return [lambda setup=setup: f"{number(start[f'{setup}.{key}'], decimals)} {unit}"
                for setup in setups]

    same = "the same"
    table.row("`dovpick` exec → menu complete", per_setup("menu_ms"),
              "below 30 ms, within 5 × the demo")
    table.row("`dovex` exec → title page complete", per_setup("title_ms"), same)
    table.row("Hand-over: \"1\" half a second after the menu came → the game's title page",
              per_setup("hand_over_ms"), same)
    table.row("The same, \"1\" typed ahead and read as the menu comes",
              per_setup("hand_over_typed_ahead_ms"), same)
    table.row(f"The same, \"1\" {given(start, 'soon_ms')} ms after the menu came "
              "(without a device, while the card is still looked for)",
              per_setup("hand_over_soon_ms"), same)
    table.row("End: \"4\" half a second after the menu came → the program has ended",
              per_setup("end_ms"), "")
    table.row(f"The same, \"4\" {given(start, 'soon_ms')} ms after the menu came "
              "(without a device, while the card is still looked for)",
              per_setup("end_soon_ms"), "no wait for the look")
    table.row("CPU at the menu's key wait, its first second (the card opened)",
              per_setup("idle_first_second_percent", 3, "%"), "")
    table.row("CPU at the menu's key wait, from its third second (the card closed after a second "
              "of idleness)", per_setup("idle_percent", 3, "%"), "below 0.1 %")
    table.print()

    try:
        print(f"The web page in headless chromium ({web['browser']}) without a GPU, from a local "
              f"server; each processor figure the median of {number(web['windows'])} windows of "
              f"{number(web['idle_seconds'])} s.")
    except NotMeasured:
        print("The web page in headless chromium.")
    print()
    table = Table("What", "Figure", "Goal")
    table.row(f"Load to the menu on the page (median of {given(web, 'loads')}, empty cache, past "
              "its service worker)",
              lambda: f"{number(web['load_ms'])} ms ({number(web['load_fastest_ms'])}–"
              f"{number(web['load_slowest_ms'])}), {number(web['load_ratio'], 2)} × the bare "
              "canvas page", "within 2 × the bare canvas page")
    table.row("the same for a bare page that fills a canvas from one inline script, loaded in turn "
              "with the page", lambda: f"{number(web['load_bare_ms'])} ms", "")
    table.row("the same for the page from its own cache (its service worker installed)",
              lambda: f"{number(web['load_cached_ms'])} ms", "")
    table.row("First picture of the menu on an emulated slow phone (Lighthouse's mobile "
              "throttling: 562.5 ms latency, 1.47 Mbit/s, the processor 4 × slower; median of "
              f"{given(web, 'slow_phone_loads')}): every file as it is / compressed by the page's "
              "server / compressed, without the page's preload hints",
              lambda: f"{number(web['slow_phone.plain_ms'] / 1000, 1)} s / "
              f"{number(web['slow_phone.compressed_ms'] / 1000, 1)} s / "
              f"{number(web['slow_phone.compressed_no_preload_ms'] / 1000, 1)} s",
              "below 3.5 s compressed")
    table.row("Transfer size of the folder, each file compressed (gzip -9; the font and the icons "
              "as they are)",
              lambda: f"{number(web['transfer_bytes'] / 1000)} KB (wasm "
              f"{number(web['wasm_bytes'] / 1000)} KB, js {number(web['js_bytes'] / 1000)} KB)",
              "below 1 MB")

    def both_scales(key, digits=2, unit=" %"):
        return (f"{number(web[f'whole.{key}'], digits)}{unit} / "
                f"{number(web[f'sharp.{key}'], digits)}{unit}")

    def windows(key):
        return (f"{number(web[f'{key}.all_lowest'], 2)}–{number(web[f'{key}.all_highest'], 2)}")

    table.row("CPU at the game's key wait with blinking cells, all browser processes, whole scale "
              f"{given(web, 'whole.scale')} / sharp scale {given(web, 'sharp.scale', 2)} (its canvas "
              f"{given(web, 'sharp.canvas_width')} pixels wide)",
              lambda: f"{both_scales('all')} of one core (windows {windows('whole')} / "
              f"{windows('sharp')})", "")
    table.row("of it the page's renderer process", lambda: both_scales("renderers"), "")
    table.row("of it the GPU process (the compositor thread, which draws each change)",
              lambda: both_scales("gpu"), "")
    table.row("of it the program's own runs between its waits", lambda: both_scales("program"),
              "")
    table.row("the same for a bare page that blinks the same rectangles with the same pixels on a "
              "canvas set up as the page's, in windows between the page's",
              lambda: f"{number(web['whole_cells.all'], 2)} % / "
              f"{number(web['sharp_cells.all'], 2)} % (windows {windows('whole_cells')} / "
              f"{windows('sharp_cells')})", "")
    table.row("the page against it, the median of the pairs of windows",
              lambda: f"{both_scales('against_cells', 2, ' ×')} (pairs "
              f"{number(web['whole.against_cells_lowest'], 2)}–"
              f"{number(web['whole.against_cells_highest'], 2)} / "
              f"{number(web['sharp.against_cells_lowest'], 2)}–"
              f"{number(web['sharp.against_cells_highest'], 2)})",
              "within 1.25 ×")
    table.row("the same for a page that changes nothing",
              lambda: f"{number(web['nothing.all'], 2)} %", "")
    table.row("Timers, animation frames and audio blocks on the page's thread at that wait, whole "
              f"scale, over {given(web, 'whole.measured_s')} s "
              f"({given(web, 'whole.blink_changes')} blink changes)",
              lambda: f"{number(web['whole.timers'])} / {number(web['whole.frames'])} / "
              f"{number(web['whole.audio_blocks'])}", "one timer a blink change")

    def scores(form_factor):
        def cell():
            texts = []
            failing = []
            for category in ("accessibility", "best-practices", "seo"):
                texts.append(number(audit[f"{form_factor}.{category}"], 2))
                if audit[f"{form_factor}.{category}.failing"] != "-":
                    failing.append(audit[f"{form_factor}.{category}.failing"])
            return " / ".join(texts) + (f" (failing: {', '.join(failing)})" if failing else "")
        return cell

    try:
        lighthouse = f"Lighthouse {audit['lighthouse']}"
    except NotMeasured:
        lighthouse = "Lighthouse"
    for form_factor, label in (("mobile", "as a phone"), ("desktop", "as a desktop")):
        table.row(f"{lighthouse}'s scores of the page, accessibility / best practices / SEO, "
                  f"{label}", scores(form_factor), "1.00 each")
    table.print()

    if missing:
        print("bench/report.py: figures missing from benchmarks that ran: " + ", ".join(missing),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
