"""Headless Chromium driven through the DevTools protocol over its
WebSocket (python3-websockets): pages as targets of one browser, scripts
evaluated in them, their WebSocket frames and screenshots."""

import asyncio
import base64
import itertools
import json
import os
import shutil
import subprocess
import tempfile
import time

import websockets

# Debian's; PLEXOR_TEST_CHROMIUM names another (a missing one shows the skip).
CHROMIUM = os.environ.get("PLEXOR_TEST_CHROMIUM", "/usr/bin/chromium")


def available():
    return os.access(CHROMIUM, os.X_OK)


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="plexor-gateway-chromium-")
        self.proc = None
        self.ws = None
        self.ids = itertools.count(1)
        self.waiting = {}
        self.listeners = []
        self.reader = None

    async def __aenter__(self):
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                 "--remote-debugging-port=0", "--window-size=1400,900", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")
        self.proc = subprocess.Popen([CHROMIUM] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise AssertionError("chromium did not start its DevTools endpoint")
            await asyncio.sleep(0.1)
        port, path = open(port_file).read().split("\n")[:2]
        self.ws = await websockets.connect("ws://127.0.0.1:%s%s" % (port, path), max_size=None)
        self.reader = asyncio.create_task(self._read())
        return self

    async def __aexit__(self, *exc):
        if self.reader:
            self.reader.cancel()
        if self.ws:
            await self.ws.close()
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    async def _read(self):
        async for text in self.ws:
            msg = json.loads(text)
            if "id" in msg and msg["id"] in self.waiting:
                self.waiting.pop(msg["id"]).set_result(msg)
            else:
                for f in self.listeners:
                    f(msg)

    async def send(self, method, params=None, session=None, timeout=30):
        rid = next(self.ids)
        msg = {"id": rid, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        fut = asyncio.get_running_loop().create_future()
        self.waiting[rid] = fut
        await self.ws.send(json.dumps(msg))
        answer = await asyncio.wait_for(fut, timeout)
        if "error" in answer:
            raise AssertionError("%s: %s" % (method, answer["error"]))
        return answer["result"]

    async def page(self, url):
        target = (await self.send("Target.createTarget", {"url": "about:blank"}))["targetId"]
        session = (await self.send("Target.attachToTarget", {"targetId": target, "flatten": True}))["sessionId"]
        page = Page(self, session)
        self.listeners.append(page._event)
        await self.send("Network.enable", session=session)
        await self.send("Page.enable", session=session)
        await self.send("Runtime.enable", session=session)
        await self.send("Page.navigate", {"url": url}, session=session)
        await page.until("document.readyState === 'complete' && !!document.getElementById('login')", "the page")
        return page


class Page:
    def __init__(self, browser, session):
        self.browser, self.session = browser, session
        self.frames_received, self.console = [], []

    def _event(self, msg):
        if msg.get("sessionId") != self.session:
            return
        method, params = msg.get("method"), msg.get("params", {})
        if method == "Network.webSocketFrameReceived":
            self.frames_received.append(params["response"]["payloadData"])
        elif method == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params["args"]))
        elif method == "Runtime.exceptionThrown":
            self.console.append("exception: " + json.dumps(params["exceptionDetails"])[:500])

    async def eval(self, expression):
        r = await self.browser.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                          "awaitPromise": True}, session=self.session)
        if "exceptionDetails" in r:
            raise AssertionError("%s: %s" % (expression[:80], r["exceptionDetails"].get("text")))
        return r["result"].get("value")

    async def until(self, expression, what, seconds=30):
        deadline = time.monotonic() + seconds
        while True:
            got = await self.eval(expression)
            if got:
                return got
            if time.monotonic() > deadline:
                raise AssertionError("not within %d s: %s (%s)" % (seconds, what, expression[:120]))
            await asyncio.sleep(0.1)

    async def screenshot(self, path):
        await self.browser.send("Page.bringToFront", session=self.session)
        r = await self.browser.send("Page.captureScreenshot", {"format": "png"}, session=self.session)
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["data"]))
