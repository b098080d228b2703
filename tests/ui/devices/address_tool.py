#!/usr/bin/python3
"""Stands in for the system's "ip" tool in the discovery dialog's tests.

Appends its argument vector as one JSON line to the file named by
ADDRESS_TOOL_LOG, sleeps ADDRESS_TOOL_SLEEP seconds (default 0) and exits with
ADDRESS_TOOL_EXIT (default 0).
"""
import json
import os
import sys
import time

with open(os.environ["ADDRESS_TOOL_LOG"], "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\n")
time.sleep(float(os.environ.get("ADDRESS_TOOL_SLEEP", "0")))
sys.exit(int(os.environ.get("ADDRESS_TOOL_EXIT", "0")))
