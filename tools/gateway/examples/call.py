#!/usr/bin/python3
"""Makes a call through plexor-gateway and prints its states: the Python
standard library and python3-websockets only.

  call.py --user ctiapp --password-file FILE [--url ws://127.0.0.1:8748/api/v1/ws]
          [--from 1001] [--to 1002] [--answer]

With --answer the called line (one of the same user's) answers, and the
caller hangs up once connected."""

import argparse
import asyncio
import itertools
import json
import sys

import websockets


async def run(args):
    with open(args.password_file) as f:
        password = f.read().strip()
    ids = itertools.count(1)
    async with websockets.connect(args.url) as ws:
        pending = []

        async def request(op, **members):
            rid = next(ids)
            await ws.send(json.dumps(dict(id=rid, op=op, **members)))
            while True:
                msg = json.loads(await asyncio.wait_for(ws.recv(), 30))
                if msg.get("id") == rid:
                    if "error" in msg:
                        e = msg["error"]
                        raise SystemExit("%s refused: %s %s (0x%08X)" % (op, e["name"], e["text"], e["code"]))
                    return msg["result"]
                pending.append(msg)

        async def event():
            return pending.pop(0) if pending else json.loads(await asyncio.wait_for(ws.recv(), 30))

        await request("login", user=args.user, password=password)
        await request("line.open", line=args.caller)
        if args.answer:
            await request("line.open", line=args.to)
        call = (await request("line.dial", line=args.caller, to=args.to))["call"]
        print("call %s from %s to %s" % (call, args.caller, args.to), flush=True)
        while True:
            e = await event()
            state = e.get("mCallStateName") or e.get("state")
            handle = e.get("mApiCallHandle") or e.get("call")
            if isinstance(handle, list):
                handle = "%d:%d" % tuple(handle)
            if e.get("line") == args.to and e.get("event") == "LineNewCallEvent" and args.answer:
                h = e.get("mCallHandle")
                await request("call.answer", line=args.to, call="%d:%d" % tuple(h) if isinstance(h, list) else h)
            if e.get("line") != args.caller or handle != call or not state:
                continue
            print("%s %s" % (args.caller, state), flush=True)
            if state == "Connected" and args.answer:
                await request("call.hangup", line=args.caller, call=call)
            if state == "Ringback" and not args.answer:
                return
            if state in ("Idle", "Busy"):
                return


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--url", default="ws://127.0.0.1:8748/api/v1/ws")
    p.add_argument("--user", default="ctiapp")
    p.add_argument("--password-file", required=True)
    p.add_argument("--from", dest="caller", default="1001")
    p.add_argument("--to", default="1002")
    p.add_argument("--answer", action="store_true")
    asyncio.run(run(p.parse_args()))


if __name__ == "__main__":
    sys.exit(main())
