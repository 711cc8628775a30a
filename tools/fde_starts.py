#!/usr/bin/env python3
"""Turns `readelf --debug-dump=frames` output into an answer for `./suite score`.

Every frame description entry (FDE) of .eh_frame covers a pc range; taking
the start of each range as a function start is a simple technique that a
stripped binary still allows. Reads readelf's output on standard input,
writes the answer for the binary named by the one argument.

    x86_64-linux-gnu-readelf --debug-dump=frames test/x86_64/stripped/argcase2 \\
        | tools/fde_starts.py argcase2 > answers/argcase2.json
"""
import json
import re
import sys

FDE_RANGE = re.compile(r"\bFDE\b.*\bpc=([0-9a-fA-F]+)\.\.([0-9a-fA-F]+)")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: readelf --debug-dump=frames BINARY | tools/fde_starts.py BINARY-NAME")
    starts = set()
    for line in sys.stdin:
        match = FDE_RANGE.search(line)
        if match:
            starts.add(int(match.group(1), 16))
    json.dump({"binary": sys.argv[1], "functions": sorted(starts)}, sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
