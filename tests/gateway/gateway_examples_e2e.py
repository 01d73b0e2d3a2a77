#!/usr/bin/python3
"""The gateway's examples in two other languages, against the gateway and
the server as `make run` starts them: the Python script (standard library
and python3-websockets) and the Node script (node-ws) each log in, make a
call 1001 -> 1002, have it answered, hang up and print its states."""

import os
import shutil
import subprocess
import sys

from gateway_support import SOURCE, RunServer

EXAMPLES = os.path.join(SOURCE, "tools/gateway/examples")


def run_example(command, run):
    password_file = os.path.join(run.root, "usr/local/zq/.security/demo-user.password")
    out = subprocess.run(command + ["--url", run.ws_url, "--password-file", password_file, "--answer"],
                         capture_output=True, text=True, timeout=120)
    print(" ".join(os.path.basename(c) for c in command[:2]) + ":\n" + out.stdout)
    assert out.returncode == 0, (out.returncode, out.stdout, out.stderr)
    states = [line.split()[1] for line in out.stdout.splitlines() if line.startswith("1001 ")]
    assert "Connected" in states and states[-1] == "Idle", states


def main():
    node = shutil.which("node") or shutil.which("nodejs")
    with RunServer() as run:
        run.await_lines()
        try:
            run_example(["/usr/bin/python3", os.path.join(EXAMPLES, "call.py")], run)
            assert node, "no node for the Node example"
            run_example([node, os.path.join(EXAMPLES, "call.js")], run)
        except BaseException:
            print(run.gateway_output()[-3000:], file=sys.stderr)
            raise
    print("gateway examples: passed")


if __name__ == "__main__":
    main()
