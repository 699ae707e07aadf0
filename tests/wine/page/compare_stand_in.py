"""Compares the NPAPI stand-in's answers with the real plug-in's.

    compare_stand_in.py STAND_IN_LOG PLUGIN_ANSWERS

STAND_IN_LOG holds one call per line as the stand-in logged it: the call (a JSON array), a tab,
and [result, message boxes]. PLUGIN_ANSWERS holds the script host's answer lines for the same
calls made of the real plug-in (ofcache.exe run --via npapi). Each answer must have the
stand-in's result, of the same type, and the same message boxes (text and caption).
"""

import json
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as log:
        expected = [line.rstrip("\n").split("\t") for line in log if line.strip()]
    with open(sys.argv[2], encoding="utf-8") as answers:
        actual = [json.loads(line) for line in answers if line.strip()]
    if len(actual) != len(expected):
        print(f"{len(expected)} calls, {len(actual)} answers")
        return 1
    differences = 0
    for (call, want), answer in zip(expected, actual):
        result, notices = json.loads(want)
        got = (answer.get("ok"), answer.get("result"), answer.get("notices"))
        # True is 1 to ==; the plug-in's booleans must stay booleans.
        same = got[0] is True and type(got[1]) is type(result) and got[1] == result
        if not same or got[2] != notices:
            print(f"{call}: the plug-in answered {json.dumps(answer, ensure_ascii=False)}, "
                  f"the stand-in {json.dumps([result, notices], ensure_ascii=False)}")
            differences += 1
    print(f"{len(expected)} calls, {differences} answered otherwise by the real plug-in")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
