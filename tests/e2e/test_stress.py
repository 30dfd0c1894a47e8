"""A short stress run: eight nodes of one multi-node board, three calls
each with a random caller (keys legal and not, quits, a line dropped and a
program killed in each phase), across a day change and a month change;
the files afterwards hold what the records promise (stress_run.py checks
them by their byte layouts)."""

import shutil

from door_harness import run
from stress_run import Run


def test_eight_nodes_through_a_day_and_a_month(build):
    stress = Run(build, nodes=8, sessions=3, seed=20261130, lead=15.0, long_calls=0.0,
                 max_keys=90)
    faults = stress.go()
    print(stress.report())
    assert not faults, "\n".join(faults[:20]) + "\nkept in " + stress.root
    assert stress.kills >= 1 and stress.drops >= 1, stress.report()
    ended = [c for c in stress.calls if not c.killed and c.kind != "garbled"]
    assert len(ended) >= 8, stress.report()
    shutil.rmtree(stress.root, True)


if __name__ == "__main__":
    run([test_eight_nodes_through_a_day_and_a_month])
