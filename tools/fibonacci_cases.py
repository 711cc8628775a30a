#!/usr/bin/env python3
"""Writes the case tables of the two Fibonacci samples, fibloop and duoseries.

The expected numbers come from Python's integers, never from running the
programs: the true Fibonacci number (negative indexes by F(-m) =
(-1)^(m+1) F(m)), reduced modulo 2^32 into the signed 32-bit range as the
programs' int sums are. Run from anywhere; it rewrites test/cases/fibloop.json
and test/cases/duoseries.json, or writes them into the directory given as its
one argument (the unit test that the committed tables are this script's output
does that, then compares).
"""
import argparse
import json
import pathlib
import sys

INT_MIN, INT_MAX = -2**31, 2**31 - 1
ROOT = pathlib.Path(__file__).resolve().parent.parent
CASES = ROOT / "test" / "cases"


def fib_plain(n):
    """F(n) for n >= 0 by plain big-integer iteration."""
    a, b = 0, 1
    for _ in range(n):
        a, b = b, a + b
    return a


def fib_mod(n):
    """F(n) modulo 2^32 for any integer n, by fast doubling on residues:
    F(2k) = F(k)(2F(k+1) - F(k)), F(2k+1) = F(k)^2 + F(k+1)^2."""
    mod = 2**32

    def pair(k):
        if k == 0:
            return 0, 1
        a, b = pair(k >> 1)
        c = a * (2 * b - a) % mod
        d = (a * a + b * b) % mod
        return (d, (c + d) % mod) if k & 1 else (c, d)

    if n >= 0:
        return pair(n)[0]
    m = -n
    value = pair(m)[0]
    return value if m % 2 else -value % mod


def wrap(x):
    """x reduced modulo 2^32 into [-2^31, 2^31)."""
    x %= 2**32
    return x - 2**32 if x >= 2**31 else x


# The two methods must agree wherever the plain one is cheap enough.
for n in list(range(0, 200)) + [4093, 65536, 100000]:
    assert wrap(fib_plain(n)) == wrap(fib_mod(n)), n
assert wrap(fib_plain(46)) == fib_plain(46) == 1836311903
assert fib_plain(47) > INT_MAX


# Every case exits with status 0: the table says it once, in its defaults.
DEFAULTS = {"status": 0}


def emulated_targets():
    """The targets whose binaries run under a CPU emulator (qemu), as their
    declarations in CMakePresets.json say, in declaration order: the
    presets that inherit the hidden preset "target"."""
    presets = json.loads((ROOT / "CMakePresets.json").read_text())["configurePresets"]
    names = []
    for p in presets:
        inherits = p.get("inherits", [])
        if "target" not in ([inherits] if isinstance(inherits, str) else inherits):
            continue
        emulator = p.get("cacheVariables", {}).get("SUITE_EMULATOR", "")
        if pathlib.PurePath(emulator).name.startswith("qemu-"):
            names.append(p["name"])
    return " ".join(names)


EMULATED = emulated_targets()


def case(name, stdin, prompt, line, **extra):
    c = {"name": name, "stdin": stdin, "stdout": prompt + line}
    c.update(extra)
    return c


def fibloop_table():
    prompt = "Input number: "

    def fib(n):  # the sample's fib: n itself for every n <= 1
        return n if n <= 1 else wrap(fib_mod(n))

    def line(n):
        return f"fibonacci({n}) = {fib(n)}\n"

    cases = [case(f"index {n}", f"{n}\n", prompt, line(n)) for n in range(0, 13)]
    cases += [
        case("index 46, the last exact result", "46\n", prompt, line(46)),
        case("index 47, the first wrapped modulo 2^32 (negative)", "47\n", prompt, line(47)),
        case("index 48 wraps to a positive value", "48\n", prompt, line(48)),
        case("index 100 wraps", "100\n", prompt, line(100)),
        case("negative indexes come back unchanged", "-1\n", prompt, line(-1)),
        case("index -5 comes back unchanged", "-5\n", prompt, line(-5)),
        case("the smallest int comes back unchanged", f"{INT_MIN}\n", prompt, line(INT_MIN)),
        case("leading white space is skipped", " \t\n  7\n", prompt, line(7)),
        case("words after the number stay unread", "7 word", prompt, line(7)),
        case("an explicit plus sign", "+10", prompt, line(10)),
        case("no newline after the number", "10", prompt, line(10)),
        case("empty input: the number stays 0", "", prompt, line(0),
             note="decided: the number starts at 0, so input without an integer gives index 0"),
        case("a word instead of a number: the number stays 0", "seven\n", prompt, line(0)),
        case("the largest int: the loop still ends", f"{INT_MAX}\n", prompt, line(INT_MAX),
             labels=["slow"], timeout=120,
             not_on={EMULATED: "2^31 - 2 passes of the loop: seconds natively (wine runs x86-64 code as it is), "
                               "minutes under an emulator"}),
        {"name": "a number outside the int range", "stdin": "9999999999\n",
         "skip": "scanf's %d does not define it: the C library stores different values on 32- and 64-bit targets"},
    ]
    return {
        "generated_by": "tools/fibonacci_cases.py",
        "source": "fibloop.c",
        "symbols": {
            "fib": {"linkage": "external", "kind": "function"},
            "main": {"linkage": "external", "kind": "function"},
        },
        "binaries": [{"imports": ["printf", "__isoc99_scanf"],
                      "target_imports": {"win64": ["printf", "scanf"]},
                      "target_imports_reason": "the platform's C runtime (msvcrt.dll) exports the C99 scanf as scanf; "
                                               "the GNU C library's name for it is __isoc99_scanf",
                      "note": "the prompt goes through printf (no newline, so never puts) and the number through scanf"}],
        "defaults": DEFAULTS,
        "cases": cases,
    }


def duoseries_table():
    prompt = "Enter number: "

    def line(n):
        return f"Fibonacci of {n} is {wrap(fib_mod(n))}\n"

    cases = [case(f"index {n}", f"{n}\n", prompt, line(n)) for n in range(0, 13)]
    cases += [
        case("index 46, the last exact result (its next term has wrapped)", "46\n", prompt, line(46)),
        case("index 47, the first wrapped modulo 2^32 (negative)", "47\n", prompt, line(47)),
        case("index 48 wraps to a positive value", "48\n", prompt, line(48)),
        case("index 16385, the deepest recursion under an 8 MiB stack limit", "16385\n", prompt, line(16385)),
        case("index 16386, the first reached in steps under an 8 MiB stack limit", "16386\n", prompt, line(16386)),
        case("index 100000, reached in steps", "100000\n", prompt, line(100000)),
        case("the largest int, reached in steps", f"{INT_MAX}\n", prompt, line(INT_MAX),
             note="decided: an index too deep for the stack still gives the true value, wrapped"),
        case("index -1 gives F(-1) = 1", "-1\n", prompt, line(-1),
             note="decided: a negative index gives the true value F(-m) = (-1)^(m+1) F(m)"),
        case("index -2 gives F(-2) = -1", "-2\n", prompt, line(-2)),
        case("index -5", "-5\n", prompt, line(-5)),
        case("index -6", "-6\n", prompt, line(-6)),
        case("index -47 wraps", "-47\n", prompt, line(-47)),
        case("the smallest int", f"{INT_MIN}\n", prompt, line(INT_MIN)),
        case("the smallest int plus 1", f"{INT_MIN + 1}\n", prompt, line(INT_MIN + 1)),
        case("leading white space is skipped", " \t\n  7\n", prompt, line(7)),
        case("words after the number stay unread", "7 word", prompt, line(7)),
        case("empty input: the number stays 0", "", prompt, line(0),
             note="decided: the number starts at 0, so input without an integer gives index 0"),
        case("a word instead of a number: the number stays 0", "seven\n", prompt, line(0)),
        {"name": "a number outside the int range", "stdin": "9999999999\n",
         "skip": "scanf's %d does not define it: the C library stores different values on 32- and 64-bit targets"},
    ]
    return {
        "generated_by": "tools/fibonacci_cases.py",
        "source": "duoseries.c",
        "symbols": {
            "duoseries": {"linkage": "external", "kind": "function"},
            "main": {"linkage": "external", "kind": "function"},
        },
        "binaries": [{"imports": ["printf", "__isoc99_scanf", "getrlimit"],
                      "target_imports": {"win64": ["printf", "scanf", "GetCurrentThreadStackLimits"]},
                      "target_imports_reason": "the platform's C runtime (msvcrt.dll) exports the C99 scanf as scanf, "
                                               "and Windows has no stack limit to ask for: the bounds of the thread's "
                                               "stack give the same fact",
                      "note": "the stack limit bounds the depth of the recursion"}],
        "defaults": DEFAULTS,
        "cases": cases,
    }


def write(directory, name, table):
    """One line per symbol, rule and case, as the hand-written tables have;
    the tool that writes the table is its first key."""
    def one(value):
        return json.dumps(value, ensure_ascii=False)

    def block(key, items, close):
        return f' "{key}": [\n' + ",\n".join("  " + one(i) for i in items) + f"\n ]{close}\n"

    text = "{\n" + f' "generated_by": {one(table["generated_by"])},\n'
    text += f' "source": {one(table["source"])},\n'
    text += ' "symbols": {\n' + ",\n".join(f"  {one(k)}: {one(v)}" for k, v in table["symbols"].items())
    text += "\n },\n"
    text += block("binaries", table["binaries"], ",")
    text += f' "defaults": {one(table["defaults"])},\n'
    text += block("cases", table["cases"], "")
    text += "}\n"
    assert json.loads(text) == table
    (directory / f"{name}.json").write_text(text, encoding="utf-8")


def main(argv):
    parser = argparse.ArgumentParser(
        description="Writes the case tables of fibloop and duoseries, computed from Python's integers.")
    parser.add_argument("directory", nargs="?", type=pathlib.Path, default=CASES,
                        help="where to write fibloop.json and duoseries.json (default: test/cases beside "
                             "this script); made if missing")
    out = parser.parse_args(argv).directory
    # A word that looks like an option is never taken for a directory: a
    # mistyped flag would otherwise become a folder of case tables.
    if str(out).startswith("-"):
        parser.error(f"{out}: not an option this tool knows, nor a directory to write")
    if out.exists() and not out.is_dir():
        parser.error(f"{out}: exists and is not a directory")
    out.mkdir(parents=True, exist_ok=True)
    write(out, "fibloop", fibloop_table())
    write(out, "duoseries", duoseries_table())


if __name__ == "__main__":
    main(sys.argv[1:])
