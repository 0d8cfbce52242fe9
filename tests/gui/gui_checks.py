"""What the GUI test drivers share: named checks printed as they happen, and a run that turns them
into the exit status (0 only when every check passed; a broken step counts as a failed check)."""

import sys

failures = []


def check(name, ok, detail=""):
    print(("PASS  " if ok else "FAIL  ") + name + ("" if ok else "  -- " + str(detail)), flush=True)
    if not ok:
        failures.append(name)


def run_checks(main):
    try:
        main()
    except Exception as error:  # a broken step is a failure, not a hang or a traceback-only exit
        check("the test ran to its end", False, repr(error))
    print("all checks passed" if not failures else "%d check(s) failed" % len(failures), flush=True)
    sys.exit(1 if failures else 0)
