"""PASS/FAIL lines of the real-window tests, and the exit status they add up to."""

failures = []


def check(name, ok, detail=""):
    print(("PASS  " if ok else "FAIL  ") + name + ("" if ok else f"  -- {detail}"), flush=True)
    if not ok:
        failures.append(name)


def exit_status():
    return 1 if failures else 0
