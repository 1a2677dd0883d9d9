#!/usr/bin/env python3
"""Records the replay sessions from a running velmora-sandbox.

Every TCP read the client side gets is written as one line, bytes outside
printable ASCII as \\xHH (backslash as \\\\), so that the cut of the reads
survives in the file. Usage:

  velmora-sandbox --no-state --gateway-port 0 --admin-port 0 --base-port 0 \\
      --seed 1 --sim-interval-ms 0 --quote-interval-ms 100 > ports.json &
  record_sessions.py ports.json DIGEST OUT_DIR
where DIGEST is what `echo demo123 | velmora-tool digest demo` prints.
"""
import hashlib
import json
import socket
import sys
import time

USER, PASSWORD = "demo", "demo123"


def md5hex(data: bytes) -> str:
    return hashlib.md5(data).hexdigest()


def escape(read: bytes) -> str:
    out = []
    for b in read:
        if b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    return "".join(out)


def collect(sock, seconds, reads):
    sock.settimeout(0.05)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            data = sock.recv(65536)
        except socket.timeout:
            continue
        if not data:
            break
        reads.append(data)


def login(port, digest):
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(("login@uName:%s#uPwd:%s#@" % (USER, digest)).encode())
        reply = b""
        while b"&#@" not in reply:
            reply += s.recv(65536)
    text = reply.decode("gbk")
    fields = dict(p.split(":", 1) for p in text.split("@", 1)[1].split("#") if ":" in p)
    records = [r.split("|") for r in fields["markserver"].split("&") if r]
    return fields["mark"], records


def session(record, mark, requests, seconds=1.5):
    range_code = record[9]
    m = md5hex((md5hex(PASSWORD.encode()) + mark + range_code).encode())
    reads = []
    with socket.create_connection((record[3], int(record[4]))) as s:
        s.sendall(("login@mark:%s#name:%s#loginrange:%s#@" % (m, USER, range_code)).encode())
        collect(s, 0.5, reads)
        for request in requests:
            s.sendall(request.encode())
            collect(s, 0.4, reads)
        collect(s, seconds, reads)
    return reads


def main():
    ports = json.loads(open(sys.argv[1]).readline())
    mark, records = login(ports["gateway"], sys.argv[2])
    out = sys.argv[3]

    def find(role, type_):
        return next(r for r in records if r[0] == role and r[6] == type_)

    sessions = {
        "trade": session(find("TRADE", "3"), mark, ["neworder@CLN6|0|1|B|M|17|", "neworder@CLN6|0|1|S|M|18|"]),
        "query": session(find("QUERY", "4"), mark,
                         ["queryposition@", "querysummary@", "querystateorders@0#1#", "querystateorders@1#1#",
                          "querystateorders@2#1#"]),
        "market_hash": session(find("GC", "1"), mark, []),
        "market_caret": session(find("CL", "1"), mark, []),
        "depth": session(find("CL", "2"), mark, []),
    }
    for name, reads in sessions.items():
        with open("%s/%s.txt" % (out, name), "w") as f:
            for read in reads:
                f.write(escape(read) + "\n")


if __name__ == "__main__":
    main()
