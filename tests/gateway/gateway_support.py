"""What the gateway's end-to-end tests share: the server, the stand-in and
the gateway as `make run` starts them (tools/run-server in a fresh root),
a small JSON Schema checker, a WebSocket client of the gateway, and what
the stand-in says it did (its trace)."""

import asyncio
import glob
import json
import os
import re
import signal
import socket
import subprocess
import tempfile
import time
import urllib.request

import websockets

SOURCE = os.environ.get("PLEXOR_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "../..")))
BUILD = os.environ.get("PLEXOR_TEST_BUILD_DIR", os.path.join(SOURCE, "build/test"))
SKIP = 77


# Ports the system picked, held bound (wildcard, SO_REUSEADDR, not
# listening) until the process ends: a port closed again before its listener
# binds can go to any client socket on the machine in between, whose listener
# is then refused. Our listeners, the gateway's and openssl's set
# SO_REUSEADDR too, so they still bind a held port.
_held = []


def free_port():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0", 0))
    _held.append(s)
    return s.getsockname()[1]


def eventually(check, seconds, what, pause=0.1):
    deadline = time.monotonic() + seconds
    while True:
        got = check()
        if got:
            return got
        if time.monotonic() > deadline:
            raise AssertionError("not within %d s: %s" % (seconds, what))
        time.sleep(pause)


class RunServer:
    """tools/run-server on this build's programs, in a root of its own."""

    def __init__(self):
        os.makedirs("/tmp", exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="plexor-gateway-run-")
        self.ports = {k: free_port() for k in ("tcp", "tls", "ocsp", "gateway", "node", "node_cti")}
        self.output = self.root + "-run-server.txt"
        self.proc = None

    def __enter__(self):
        # Every trace line written: the stand-in's account of calls reads the
        # server's trace, where repeats would be folded into one.
        env = dict(os.environ, PLEXOR_ROOT=self.root, PLEXOR_BIN=BUILD, SDLLOG_NO_FOLD="1",
                   PLEXOR_QBE_TCP_PORT=str(self.ports["tcp"]), PLEXOR_QBE_TLS_PORT=str(self.ports["tls"]),
                   PLEXOR_OCSP_PORT=str(self.ports["ocsp"]), PLEXOR_GATEWAY_PORT=str(self.ports["gateway"]),
                   PLEXOR_NODE_PORT=str(self.ports["node"]), PLEXOR_NODE_CTI_PORT=str(self.ports["node_cti"]))
        with open(self.output, "w") as out:
            self.proc = subprocess.Popen(["/bin/bash", os.path.join(SOURCE, "tools/run-server")], env=env,
                                         stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            eventually(lambda: "Plexor is running under" in self.said() or self.proc.poll() is not None, 240,
                       "the banner")
            if self.proc.poll() is not None:
                raise AssertionError("run-server ended:\n" + self.said())
            eventually(self.gateway_answers, 60, "the gateway's port")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def said(self):
        with open(self.output, errors="replace") as f:
            return f.read()

    def gateway_answers(self):
        try:
            with socket.create_connection(("127.0.0.1", self.ports["gateway"]), timeout=1):
                return True
        except OSError:
            return False

    @property
    def url(self):
        return "http://127.0.0.1:%d" % self.ports["gateway"]

    @property
    def ws_url(self):
        return "ws://127.0.0.1:%d/api/v1/ws" % self.ports["gateway"]

    def await_lines(self, lines=("1001", "1002", "1003"), seconds=120):
        """Until the user's devices list these lines: a device still
        registering lists its lines a little later."""
        async def wait():
            async with Client(self.ws_url) as c:
                await c.result("login", user="ctiapp", password=self.password())
                deadline = time.monotonic() + seconds
                while True:
                    listed = {l["line"] for l in (await c.result("lines.list"))["lines"]}
                    if set(lines) <= listed:
                        return
                    if time.monotonic() > deadline:
                        raise AssertionError("the user's lines are %s, not %s" % (sorted(listed), lines))
                    await asyncio.sleep(0.5)
        asyncio.run(wait())

    def password(self):
        with open(os.path.join(self.root, "usr/local/zq/.security/demo-user.password")) as f:
            return f.read().strip()

    def gateway_output(self):
        try:
            with open(os.path.join(self.root, "gateway-output.txt"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(90)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        if not os.environ.get("PLEXOR_TEST_KEEP_ROOT"):
            subprocess.run(["rm", "-rf", "--one-file-system", self.root, self.output], check=False)


def get(url):
    with urllib.request.urlopen(url, timeout=10) as r:
        return r.status, r.headers, r.read()


class SchemaError(AssertionError):
    pass


class Schema:
    """Enough of JSON Schema for the gateway's document: type, const,
    properties, required, additionalProperties, items, oneOf, anyOf, $ref,
    pattern, minItems/maxItems, minimum, minLength/maxLength."""

    def __init__(self, document):
        self.doc = document
        self.defs = document["$defs"]

    def resolve(self, ref):
        return self.defs[ref.split("/")[-1]]

    def check(self, value, name="ServerMessage"):
        try:
            self._check(value, self.defs[name], "$")
        except SchemaError as e:
            raise SchemaError("%s\n  in %s" % (e, json.dumps(value)[:2000])) from None

    def _type_ok(self, t, v):
        if isinstance(t, list):
            return any(self._type_ok(x, v) for x in t)
        return {"object": isinstance(v, dict), "array": isinstance(v, list), "string": isinstance(v, str),
                "boolean": isinstance(v, bool), "null": v is None,
                "integer": isinstance(v, int) and not isinstance(v, bool),
                "number": isinstance(v, (int, float)) and not isinstance(v, bool)}[t]

    def _check(self, v, s, at):
        if "$ref" in s:
            return self._check(v, self.resolve(s["$ref"]), at)
        if "const" in s and v != s["const"]:
            raise SchemaError("%s: %r is not %r" % (at, v, s["const"]))
        if "type" in s and not self._type_ok(s["type"], v):
            raise SchemaError("%s: %r is not of type %s" % (at, v, s["type"]))
        for key, any_ in (("oneOf", False), ("anyOf", True)):
            if key in s:
                errors, fits = [], 0
                for option in s[key]:
                    try:
                        self._check(v, option, at)
                        fits += 1
                        if any_:
                            break
                    except SchemaError as e:
                        errors.append(str(e))
                if fits == 0 or (not any_ and fits > 1):
                    near = sorted(errors, key=lambda t: -len(t.split(":")[0]))[:2] if errors else ["fits %d" % fits]
                    raise SchemaError("%s: fits no %s option (%s)" % (at, key, "; ".join(near)))
        if isinstance(v, dict):
            props = s.get("properties", {})
            for r in s.get("required", []):
                if r not in v:
                    raise SchemaError("%s: %s is missing" % (at, r))
            for k, x in v.items():
                if k in props:
                    self._check(x, props[k], at + "." + k)
                elif s.get("additionalProperties") is False:
                    raise SchemaError("%s: %s is not allowed" % (at, k))
        if isinstance(v, list):
            if "items" in s:
                for i, x in enumerate(v):
                    self._check(x, s["items"], "%s[%d]" % (at, i))
            if len(v) < s.get("minItems", 0) or len(v) > s.get("maxItems", 1 << 30):
                raise SchemaError("%s: %d items" % (at, len(v)))
        if isinstance(v, str):
            if "pattern" in s and not re.search(s["pattern"], v):
                raise SchemaError("%s: %r does not match %s" % (at, v, s["pattern"]))
            if len(v) < s.get("minLength", 0) or len(v) > s.get("maxLength", 1 << 30):
                raise SchemaError("%s: %r has the wrong length" % (at, v))
        if isinstance(v, (int, float)) and "minimum" in s and v < s["minimum"]:
            raise SchemaError("%s: %r below %r" % (at, v, s["minimum"]))


class Client:
    """One WebSocket of the gateway; every message it receives is kept."""

    def __init__(self, url, **kw):
        self.url, self.kw = url, kw
        self.ws, self.received, self.events, self.next_id = None, [], [], 1000
        self.answers = {}

    async def __aenter__(self):
        self.ws = await websockets.connect(self.url, max_size=None, **self.kw)
        return self

    async def __aexit__(self, *exc):
        await self.ws.close()

    async def _take(self, timeout):
        text = await asyncio.wait_for(self.ws.recv(), timeout)
        msg = json.loads(text)
        self.received.append(msg)
        if "event" in msg:
            self.events.append(msg)
        elif msg.get("id") is not None:
            self.answers[json.dumps(msg["id"])] = msg
        return msg

    async def send(self, message):
        await self.ws.send(message if isinstance(message, str) else json.dumps(message))

    async def call(self, op, timeout=30, **members):
        rid = self.next_id
        self.next_id += 1
        await self.send(dict(id=rid, op=op, **members))
        key = json.dumps(rid)
        deadline = time.monotonic() + timeout
        while key not in self.answers:
            await self._take(max(0.01, deadline - time.monotonic()))
        return self.answers.pop(key)

    async def result(self, op, **members):
        answer = await self.call(op, **members)
        if "error" in answer:
            raise AssertionError("%s refused: %s" % (op, answer["error"]))
        return answer["result"]

    async def next(self, timeout=10):
        return await self._take(timeout)

    async def until_event(self, match, timeout=30, what="an event"):
        for e in self.events:
            if match(e):
                self.events.remove(e)
                return e
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %s within %d s" % (what, timeout))
            try:
                msg = await self._take(left)
            except asyncio.TimeoutError:
                continue
            if "event" in msg and match(msg):
                self.events.remove(msg)
                return msg

    async def call_state(self, line, state, call=None, timeout=30):
        def match(e):
            h = e.get("mApiCallHandle") or e.get("mCallHandle")
            st = e.get("mCallStateName") or e.get("mStateName") or e.get("state")
            return e.get("line") == line and st == state and (call is None or handle(h) == call)
        return await self.until_event(match, timeout, "%s call on %s" % (state, line))


def handle(h):
    return h if isinstance(h, str) else "%d:%d" % tuple(h) if h else None


class StandIn:
    """The stand-in's own account of calls: the call-state notifications in
    its trace, by the device whose line they are on. Its files roll and wrap,
    so lines are ordered, and marked, by the number each one starts with."""

    LINE = re.compile(r"(\d+)\.(\d+) \|")

    def __init__(self, root):
        self.root = root

    def lines(self):
        out = []
        for f in glob.glob(os.path.join(self.root, "var/log/active/zq/trace/cti/sdl/SDL*_100_*.txt")):
            with open(f, errors="replace") as t:
                for line in t:
                    m = self.LINE.match(line)
                    if m:
                        out.append(((int(m.group(1)), int(m.group(2))), line))
        out.sort(key=lambda numbered: numbered[0])
        return out

    def states(self):
        devices, seen = {}, []
        for number, line in self.lines():
            m = re.search(r"CtiLineOpenLineRes .*Name=(SEP\d+) LH=(\d+\|\d+)", line)
            if m:
                devices[m.group(2)] = m.group(1)
            m = re.search(r"CtiCallStateNotify .*LH=(\d+\|\d+) CH=(\d+\|\d+).*State=\d+\((\w+)\)", line)
            if m:
                seen.append((number, devices.get(m.group(1), m.group(1)), m.group(2), m.group(3)))
        return seen

    def reached(self, device, state, after=(0, 0)):
        """A notification of the state on the device's line, written after
        the mark."""
        return any(n > after and d == device and s == state for n, d, _, s in self.states())

    def mark(self):
        """The number of the last line written by now."""
        numbered = self.lines()
        return numbered[-1][0] if numbered else (0, 0)
