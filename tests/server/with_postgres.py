#!/usr/bin/env python3
"""Runs a command beside a throwaway PostgreSQL cluster, stopped when the command ends.

    with_postgres.py COMMAND [ARG...]

The command finds the cluster's libpq connection string in SCORES_TEST_DB (the schema is the
command's to make). Its exit status is this script's.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scores_client import throwaway_scores  # noqa: E402


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with throwaway_scores.Stack() as stack:
        # fsync off keeps the tests quick; synchronous_commit stays on.
        pg = stack.primary({"fsync": "off"})
        env = dict(os.environ, SCORES_TEST_DB=pg.conninfo_socket())
        return subprocess.run(sys.argv[1:], env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
