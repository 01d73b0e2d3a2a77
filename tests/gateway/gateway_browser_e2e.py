#!/usr/bin/python3
"""The agent desktop page in headless Chromium, against the gateway and the
server as `make run` starts them: two pages log in; the first calls 1001 ->
1002, the second sees the pop on 1002 and answers; the second page's socket
drops and it logs in again and reads its call anew; hold, retrieve,
transfer to 1003 (answered there) and hang-up, each checked in the pages'
DOM and in the stand-in's account. Every frame the pages received is
checked against the schema. A failing run keeps a screenshot of each page
beside this test's output; no Chromium is a skip (exit 77)."""

import asyncio
import json
import os
import sys

import cdp
from gateway_support import SKIP, RunServer, Schema, StandIn, eventually, get

HERE = os.getcwd()


def call_in(line, state):
    return ("[...document.querySelectorAll('[data-line=\"%s\"] .call')].find(c => c.dataset.state === '%s')"
            % (line, state))


def has_call(line, state):
    return "!!(%s)" % call_in(line, state)


def no_calls(line):
    return "document.querySelectorAll('[data-line=\"%s\"] .call').length === 0" % line


def click(line, state, action):
    return "(%s).querySelector('[data-action=\"%s\"]').click(), true" % (call_in(line, state), action)


async def login(page, password, only):
    await page.eval("document.getElementById('user').value = 'ctiapp';"
                    "document.getElementById('password').value = %s;"
                    "document.getElementById('only').value = %s;"
                    "document.getElementById('login-button').click(); true" % (json.dumps(password), json.dumps(only)))
    for line in only.split(","):
        await page.until("(document.querySelector('[data-line=\"%s\"] .line-state') || {}).textContent === 'in service'"
                         % line.strip(), "line %s in service" % line)


async def scenario(run, pages, shot):
    standin = StandIn(run.root)
    a, b = pages
    await login(a, run.password(), "1001")
    await login(b, run.password(), "1002,1003")
    assert await a.eval("document.getElementById('status').textContent") == "Logged in as ctiapp"
    # The password does not stay in the page's form.
    assert await a.eval("document.getElementById('password').value") == ""

    # 1001 calls 1002 from the first page.
    await a.eval("document.querySelector('[data-line=\"1001\"] .dial-to').value = '1002';"
                 "document.querySelector('[data-line=\"1001\"] [data-action=\"dial\"]').click(); true")
    await a.until(has_call("1001", "Ringback"), "ringback on 1001")
    # The pop on the second page, with the caller's number.
    await b.until("!document.getElementById('pop').hidden && document.getElementById('pop').dataset.line === '1002'",
                  "the pop on 1002")
    assert await b.eval("document.getElementById('pop-number').textContent") == "1001"
    await b.eval("document.getElementById('pop-answer').click(); true")
    await b.until(has_call("1002", "Connected"), "1002 connected")
    await a.until(has_call("1001", "Connected"), "1001 connected")
    await b.until("document.getElementById('pop').hidden", "the pop gone")
    eventually(lambda: standin.reached("SEP000000001002", "CtiConnectedState"), 30, "1002 connected at the stand-in")
    if shot:
        await b.screenshot(shot)

    # The second page's socket drops: it logs in again and reads its call anew.
    await b.eval("desk.ws.close(4999, 'test drop'); true")
    await b.until("document.getElementById('status').dataset.state === 'reconnecting'", "the page reconnecting", 10)
    await b.until("document.getElementById('status').textContent === 'Logged in as ctiapp'", "logged in again")
    await b.until(has_call("1002", "Connected"), "the call read anew after the reconnect")

    # Keypad digits on the selected call.
    await b.eval(click("1002", "Connected", "select"))
    await b.eval("[...document.querySelectorAll('#keypad button')].find(k => k.textContent === '5').click(); true")
    await b.until("[...document.querySelectorAll('#log li')].some(l => l.textContent.includes('PlayDTMF') ||"
                  " l.textContent.includes('DTMF'))", "the digits played", 15)

    mark = standin.mark()
    await b.eval(click("1002", "Connected", "hold"))
    await b.until(has_call("1002", "Onhold"), "1002 on hold")
    eventually(lambda: standin.reached("SEP000000001002", "CtiOnholdState", mark), 30, "on hold at the stand-in")
    await b.eval(click("1002", "Onhold", "retrieve"))
    await b.until(has_call("1002", "Connected"), "1002 retrieved")

    # Transfer to 1003: the consult call rings there and is answered on the
    # same page, then the transfer completes.
    await b.eval("(%s).querySelector('.call-to').value = '1003'; true" % call_in("1002", "Connected"))
    await b.eval(click("1002", "Connected", "transfer"))
    await b.until(has_call("1003", "Offering") + " || " + has_call("1003", "Accepted"), "the consult ringing at 1003")
    await b.eval("(%s || %s).querySelector('[data-action=\"answer\"]').click(); true"
                 % (call_in("1003", "Offering"), call_in("1003", "Accepted")))
    await b.until(has_call("1003", "Connected"), "1003 answered")
    await b.until("!!document.querySelector('[data-line=\"1002\"] [data-action=\"complete\"]')", "the complete button")
    await b.eval("document.querySelector('[data-line=\"1002\"] [data-action=\"complete\"]').click(); true")
    await b.until(no_calls("1002"), "1002 free after the transfer")
    await b.until(has_call("1003", "Connected"), "1003 with the caller")
    eventually(lambda: standin.reached("SEP000000001003", "CtiConnectedState"), 30, "1003 connected at the stand-in")

    # The caller hangs up.
    mark = standin.mark()
    await a.eval(click("1001", "Connected", "hangup"))
    await a.until(no_calls("1001"), "1001 idle")
    await b.until(no_calls("1003"), "1003 idle")
    eventually(lambda: standin.reached("SEP000000001003", "CtiIdleState", mark), 30, "1003 idle at the stand-in")


async def main_async(run, schema, shot):
    async with cdp.Browser() as browser:
        pages = [await browser.page(run.url + "/"), await browser.page(run.url + "/")]
        try:
            await scenario(run, pages, shot)
        except BaseException:
            for i, p in enumerate(pages):
                path = os.path.join(HERE, "gateway-browser-failure-%d.png" % (i + 1))
                try:
                    print("page %d log:\n%s" % (i + 1, await p.eval("document.getElementById('log').innerText")),
                          file=sys.stderr)
                    await p.screenshot(path)
                    print("screenshot of page %d: %s" % (i + 1, path), file=sys.stderr)
                except Exception as e:
                    print("no screenshot of page %d: %r" % (i + 1, e), file=sys.stderr)
                print("page %d console: %s" % (i + 1, p.console[-20:]), file=sys.stderr)
            raise
        count = 0
        for p in pages:
            for frame in p.frames_received:
                schema.check(json.loads(frame))
                count += 1
        print("checked %d frames the pages received against the schema" % count)


def main():
    if not cdp.available():
        print("SKIPPED: no Chromium at %s (tools/install-deps installs it)" % cdp.CHROMIUM)
        return SKIP
    with RunServer() as run:
        run.await_lines()
        schema = Schema(json.loads(get(run.url + "/api/v1/schema")[2]))
        try:
            asyncio.run(main_async(run, schema, os.environ.get("PLEXOR_GATEWAY_SHOT")))
        except BaseException:
            print(run.gateway_output()[-3000:], file=sys.stderr)
            raise
    print("gateway browser: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
