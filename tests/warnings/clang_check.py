#!/usr/bin/env python3
"""Every C and C++ file of the native build, compiled once more by clang with
the build's own flags and warnings as errors, for its diagnostics only
(-fsyntax-only: no code is made, so this costs a fraction of a build). A
second compiler finds what the first lets pass: a header used but not
included, a warning only clang gives.

    clang_check.py COMPILE_COMMANDS_JSON [--jobs N] [--clang NAME]
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys

# Options of the build's command lines that make output or dependency files:
# those taking a value, and those standing alone.
OUTPUT_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
OUTPUT_ALONE = {"-c", "-MD", "-MMD", "-MP"}


def check_command(entry, clang_c, clang_cxx):
    """The clang command line for one entry of compile_commands.json, or None
    for a file that is not C or C++ (assembly)."""
    source = entry["file"]
    if source.endswith(".c"):
        compiler = clang_c
    elif source.endswith((".cpp", ".cc", ".cxx")):
        compiler = clang_cxx
    else:
        return None
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # Past a launcher (ccache) and the compiler itself: the first word that is an option.
    start = next(i for i, w in enumerate(words) if w.startswith("-"))
    kept = []
    skip = False
    for word in words[start:]:
        if skip:
            skip = False
        elif word in OUTPUT_WITH_VALUE:
            skip = True
        elif word in OUTPUT_ALONE or word == source:
            pass
        else:
            kept.append(word)
    return [compiler, "-fsyntax-only", "-Werror", *kept, source]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("compile_commands")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--clang", default="clang")
    args = parser.parse_args()
    clang_c = shutil.which(args.clang)
    clang_cxx = shutil.which(args.clang + "++")
    if not clang_c or not clang_cxx:
        print(f"{args.clang} and {args.clang}++ are needed (scripts/install-deps.sh test)", file=sys.stderr)
        return 1
    with open(args.compile_commands) as f:
        entries = json.load(f)
    jobs = []
    seen = set()
    for entry in entries:
        command = check_command(entry, clang_c, clang_cxx)
        # A file built into two targets is looked at once (its first target's flags).
        if command is not None and entry["file"] not in seen:
            seen.add(entry["file"])
            jobs.append((entry["directory"], entry["file"], command))
    if not jobs:
        print("no C or C++ file in the compile commands", file=sys.stderr)
        return 1

    def run(job):
        directory, source, command = job
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return source, done.returncode, done.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for source, code, said in pool.map(run, jobs):
            if code != 0:
                failed += 1
                print(f"FAIL: {source}\n{said}", file=sys.stderr)
    print(f"clang: {len(jobs) - failed} of {len(jobs)} files without a warning")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
