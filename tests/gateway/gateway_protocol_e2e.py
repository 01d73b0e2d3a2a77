#!/usr/bin/python3
"""The gateway beside the server as `make run` starts them, over its
WebSocket: the edge's refusals (origin, credentials in a URL, a refused
login with the server's code, bad messages, size and rate bounds), a call
1001 -> 1002 answered, held, retrieved, transferred to 1003 and hung up
through the operations, wire requests by name, and every message the
gateway sent checked against its published schema."""

import asyncio
import json
import os
import signal
import socket
import subprocess
import sys

import websockets

from gateway_support import BUILD, Client, free_port, RunServer, Schema, StandIn, eventually, get


async def edge(run, schema):
    # An origin that is not the page's own nor listed.
    try:
        await websockets.connect(run.ws_url, origin="http://evil.example")
        raise AssertionError("a foreign origin was let in")
    except websockets.exceptions.InvalidStatusCode as e:
        assert e.status_code == 403, e.status_code
    # A credential in the URL is refused before any login.
    try:
        await websockets.connect(run.ws_url + "?user=ctiapp&password=x")
        raise AssertionError("a URL with a query was let in")
    except websockets.exceptions.InvalidStatusCode as e:
        assert e.status_code == 400, e.status_code
    # A refused login: the server's code and name, then the close.
    async with Client(run.ws_url) as c:
        answer = await c.call("login", user="ctiapp", password="not-the-password")
        assert answer["error"]["code"] >= 0x8CCC0000, answer
        assert answer["error"]["name"] and "authentication" in answer["error"]["text"], answer
        try:
            await c.next(10)
            raise AssertionError("the socket stayed open after a refused login")
        except websockets.exceptions.ConnectionClosed as e:
            assert e.code == 4001, (e.code, e.reason)
        received = c.received
    assert "not-the-password" not in run.gateway_output()
    # Bad messages are answered, and the socket goes on.
    async with Client(run.ws_url) as c:
        for text, name in (("{nope", "GW_NOT_JSON"), ('{"id":1,"op":"fly"}', "GW_UNKNOWN_OP"),
                           ('{"id":2,"op":"login","user":7,"password":"x"}', "GW_BAD_MEMBER"),
                           ('{"id":3,"op":"lines.list"}', "GW_NOT_LOGGED_IN"),
                           ('{"id":4,"op":"x","pad":"' + "y" * 70000 + '"}', "GW_MESSAGE_TOO_LARGE")):
            await c.send(text)
            msg = await c.next()
            assert msg["error"]["name"] == name, (text[:40], msg)
        await c.result("login", user="ctiapp", password=run.password())
        assert (await c.call("ProviderCloseRequest"))["error"]["name"] == "GW_SESSION_REQUEST"
        received += c.received
    # Past four times the size bound the socket closes.
    async with Client(run.ws_url) as c:
        await c.send('{"id":1,"op":"x","pad":"' + "y" * 300000 + '"}')
        try:
            await c.next(10)
            raise AssertionError("a huge message was read")
        except websockets.exceptions.ConnectionClosed as e:
            assert e.code == 1009, e.code
    # Past the rate an error each; past the second bound, the close.
    async with Client(run.ws_url) as c:
        for i in range(400):
            try:
                await c.send('{"id":%d,"op":"lines.list"}' % i)
            except websockets.exceptions.ConnectionClosed:
                break
        names, code = set(), None
        try:
            while True:
                names.add((await c.next(10))["error"]["name"])
        except websockets.exceptions.ConnectionClosed as e:
            code = e.code
        assert "GW_TOO_MANY_MESSAGES" in names and code == 4003, (names, code)
        received += c.received
    for m in received:
        schema.check(m)


async def calls(run, schema):
    standin = StandIn(run.root)
    async with Client(run.ws_url) as c:
        login = await c.result("login", user="ctiapp", password=run.password())
        assert login["user"] == "ctiapp" and login["lines"], login
        for line in ("1001", "1002", "1003"):
            await c.result("line.open", line=line)
        # A wire request by name, on a line by its number.
        info = await c.result("LineGetInfoRequest", line="1001")
        assert info["response"] == "LineGetInfoResponse", info
        call = (await c.result("line.dial", line="1001", to="1002"))["call"]
        await c.call_state("1001", "Ringback", call)
        offered = await c.until_event(lambda e: e.get("line") == "1002" and e["event"] == "LineNewCallEvent",
                                      what="the call at 1002")
        assert offered["mCallingPartyInfo"]["dn"] == "1001", offered
        at1002 = "%d:%d" % tuple(offered["mCallHandle"])
        await c.result("call.answer", line="1002", call=at1002)
        await c.call_state("1002", "Connected", at1002)
        await c.call_state("1001", "Connected", call)
        eventually(lambda: standin.reached("SEP000000001002", "CtiConnectedState"), 30, "1002 connected at the stand-in")
        await c.result("call.dtmf", line="1002", call=at1002, digits="12#")
        await c.result("call.hold", line="1002", call=at1002)
        await c.call_state("1002", "Onhold", at1002)
        await c.result("call.retrieve", line="1002", call=at1002)
        await c.call_state("1002", "Connected", at1002)
        calls_now = await c.result("line.calls", line="1002")
        assert [x["state"] for x in calls_now["calls"]] == ["Connected"], calls_now
        consult = (await c.result("call.transfer", line="1002", call=at1002, to="1003"))["consult"]
        at1003 = await c.until_event(lambda e: e.get("line") == "1003" and e["event"] == "LineNewCallEvent",
                                     what="the consult call at 1003")
        at1003 = "%d:%d" % tuple(at1003["mCallHandle"])
        await c.result("call.answer", line="1003", call=at1003)
        await c.call_state("1002", "Connected", consult)
        await c.result("call.completeTransfer", line="1002", call=at1002, consult=consult)
        await c.call_state("1002", "Idle", at1002)
        eventually(lambda: standin.reached("SEP000000001003", "CtiConnectedState"), 30, "1003 connected")
        await c.result("call.hangup", line="1001", call=call)
        await c.call_state("1001", "Idle", call)
        await c.call_state("1003", "Idle", at1003)
        # An unknown call is the server's refusal, with its code.
        wrong = await c.call("call.hold", line="1001", call="9:9")
        assert wrong["error"]["code"] >= 0x8CCC0000, wrong
        await c.result("logout")
        try:
            while True:
                await c.next(10)
        except websockets.exceptions.ConnectionClosed as e:
            assert e.code == 1000, e.code
        for m in c.received:
            schema.check(m)
        print("checked %d messages against the schema" % len(c.received))


def main():
    with RunServer() as run:
        run.await_lines()
        status, headers, body = get(run.url + "/")
        assert status == 200 and b"Plexor agent desktop" in body
        assert "default-src 'self'" in headers["Content-Security-Policy"]
        schema = Schema(json.loads(get(run.url + "/api/v1/schema")[2]))
        asyncapi = json.loads(get(run.url + "/api/v1/asyncapi")[2])
        assert "/api/v1/ws" in asyncapi["channels"], asyncapi
        try:
            asyncio.run(edge(run, schema))
            asyncio.run(calls(run, schema))
            gateway, url = own_gateway(run)
            try:
                asyncio.run(session_end(run, url))
            finally:
                gateway.terminate()
                gateway.wait(30)
        except BaseException:
            print(run.gateway_output()[-4000:], file=sys.stderr)
            raise
    print("gateway protocol: passed")


async def session_end(run, url):
    """The server goes away: the socket is closed with 4000 and the reason.
    The gateway is one of the test's own, which outlives make run's stop."""
    async with Client(url) as c:
        await c.result("login", user="ctiapp", password=run.password())
        pids = [p for p in os.listdir("/proc") if p.isdigit() and is_server_of(p, run.root)]
        assert len(pids) == 1, pids
        os.kill(int(pids[0]), signal.SIGKILL)
        try:
            while True:
                await c.next(60)
        except websockets.exceptions.ConnectionClosed as e:
            assert e.code == 4000 and "session ended" in e.reason, (e.code, e.reason)


def own_gateway(run):
    port = free_port()
    proc = subprocess.Popen([os.path.join(BUILD, "tools/gateway/plexor-gateway"), "--port", str(port),
                             "--server-port", str(run.ports["tcp"])], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    url = "ws://127.0.0.1:%d/api/v1/ws" % port
    eventually(lambda: connects(port), 30, "the test's own gateway")
    return proc, url


def connects(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def is_server_of(pid, root):
    """The server this run started: installed under its root (as root), or
    the build's with the root in its environment."""
    try:
        with open("/proc/%s/cmdline" % pid, "rb") as f:
            program = f.read().split(b"\0")[0].decode(errors="replace")
        if program == os.path.join(root, "usr/local/zq/bin/plexor"):
            return True
        if program != os.path.join(BUILD, "server/plexor"):
            return False
        with open("/proc/%s/environ" % pid, "rb") as f:
            return ("PLEXOR_ROOT=" + root).encode() in f.read().split(b"\0")
    except OSError:
        return False


if __name__ == "__main__":
    main()
