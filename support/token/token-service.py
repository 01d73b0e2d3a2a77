#!/usr/bin/env python3
"""A small HTTPS token service for tests, on loopback only.

token-service.py <folder> <cert> <key> <pass phrase file>

Listens on 127.0.0.1 on a free port, written to <folder>/port. Each POST
takes the first answer of <folder>/answers (a JSON array of objects with
status, type, body and cookies; the last one stays) and appends what it
received (path, authorization, cookie, content type, body) as one JSON
line to <folder>/requests. Ends when its parent does or on SIGTERM.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time

folder, cert, key, phrase_file = sys.argv[1:5]
lock = threading.Lock()


def next_answer():
    path = os.path.join(folder, "answers")
    with open(path) as f:
        answers = json.load(f)
    first = answers[0]
    if len(answers) > 1:
        with open(path + ".tmp", "w") as f:
            json.dump(answers[1:], f)
        os.replace(path + ".tmp", path)
    return first


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("latin-1")
        with lock:
            answer = next_answer()
            record = {
                "path": self.path,
                "authorization": self.headers.get("Authorization"),
                "cookie": self.headers.get("Cookie"),
                "contentType": self.headers.get("Content-Type"),
                "body": body,
            }
            with open(os.path.join(folder, "requests"), "a") as f:
                f.write(json.dumps(record) + "\n")
        data = answer.get("body", "").encode("latin-1")
        self.send_response(answer.get("status", 200))
        self.send_header("Content-Type", answer.get("type", "application/json"))
        for cookie in answer.get("cookies", []):
            self.send_header("Set-Cookie", cookie)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def watch_parent(parent):
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    with open(phrase_file) as f:
        phrase = f.read().strip()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key, password=phrase)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    server.serve_forever()


main()
