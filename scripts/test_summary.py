#!/usr/bin/env python3
"""Prints one line per CTest label: how many of its tests ran and which failed.

Usage: test_summary.py <build dir> <junit file>

The labels come from CTest's own listing of the build; the outcomes from the
JUnit file that `ctest --output-junit` wrote. Exits 1 when a test failed or
did not run.
"""
import json
import subprocess
import sys
import xml.etree.ElementTree as ET


def labels_of_tests(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    labels = {}
    for test in json.loads(listing).get("tests", []):
        names = ["(no label)"]
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS" and prop.get("value"):
                names = prop["value"]
        labels[test["name"]] = names
    return labels


def outcomes(junit_file):
    result = {}
    for case in ET.parse(junit_file).getroot().iter("testcase"):
        failed = case.find("failure") is not None or case.find("error") is not None
        passed = case.get("status") == "run" and not failed
        result[case.get("name")] = passed
    return result


def main():
    build_dir, junit_file = sys.argv[1], sys.argv[2]
    labels = labels_of_tests(build_dir)
    ran = outcomes(junit_file)
    by_label = {}
    for test, names in labels.items():
        for label in names:
            by_label.setdefault(label, []).append(test)
    bad = False
    width = max((len(label) for label in by_label), default=0)
    for label in sorted(by_label):
        tests = by_label[label]
        failed = [t for t in tests if not ran.get(t, False)]
        if failed:
            bad = True
            shown = ", ".join(failed[:5]) + (", …" if len(failed) > 5 else "")
            print(f"  {label:<{width}}  {len(failed)} of {len(tests)} tests FAILED: {shown}")
        else:
            print(f"  {label:<{width}}  {len(tests)} tests passed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
