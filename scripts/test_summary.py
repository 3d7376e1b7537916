#!/usr/bin/env python3
"""Prints one line per CTest label: how many test cases ran and which failed.

Usage: test_summary.py <build dir> <junit file>

CTest runs each component's test binary in a few shards (label/0, label/1, …);
each shard writes GoogleTest's XML report to <build dir>/test-results/. The
case counts and failed case names come from those reports; a shard that
failed without naming a failed case (a crash, a sanitizer report, a time-out)
is reported by its own name, from the JUnit file that `ctest --output-junit`
wrote. Exits 1 when anything failed or did not run.
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET


def shards_by_label(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    labels = {}
    for test in json.loads(listing).get("tests", []):
        names = ["(no label)"]
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS" and prop.get("value"):
                names = prop["value"]
        for label in names:
            labels.setdefault(label, []).append(test["name"])
    return labels


def shard_outcomes(junit_file):
    result = {}
    for case in ET.parse(junit_file).getroot().iter("testcase"):
        failed = case.find("failure") is not None or case.find("error") is not None
        result[case.get("name")] = case.get("status") == "run" and not failed
    return result


def cases_of(report):
    """(cases run, names of failed cases) from one GoogleTest XML report."""
    ran, failed = 0, []
    for case in ET.parse(report).getroot().iter("testcase"):
        if case.get("status") != "run" or case.get("result", "completed") != "completed":
            continue
        ran += 1
        if case.find("failure") is not None:
            failed.append(f"{case.get('classname')}.{case.get('name')}")
    return ran, failed


def main():
    build_dir, junit_file = sys.argv[1], sys.argv[2]
    labels = shards_by_label(build_dir)
    shard_passed = shard_outcomes(junit_file)
    results = os.path.join(build_dir, "test-results")
    bad = False
    width = max((len(label) for label in labels), default=0)
    for label in sorted(labels):
        ran, failed, broken = 0, [], []
        for shard in labels[label]:
            report = os.path.join(results, shard.replace("/", "-") + ".xml")
            shard_failed_cases = []
            if os.path.exists(report):
                n, shard_failed_cases = cases_of(report)
                ran += n
                failed += shard_failed_cases
            if not shard_passed.get(shard, False) and not shard_failed_cases:
                broken.append(shard)
        problems = failed + [f"{shard} (crashed or did not run)" for shard in broken]
        if problems:
            bad = True
            shown = ", ".join(problems[:5]) + (", …" if len(problems) > 5 else "")
            print(f"  {label:<{width}}  {len(failed)} of {ran} test cases FAILED: {shown}")
        else:
            print(f"  {label:<{width}}  {ran} test cases passed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
