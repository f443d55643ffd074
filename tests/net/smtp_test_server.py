#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 for the mail tests (Debian's python3-aiosmtpd).

Prints its port on the first line of stdout, then serves until its stdin
closes (the test ended) or --lifetime seconds have passed. Every mail it
takes is written to OUT/N.eml with OUT/N.json (envelope, TLS, log-in); every
AUTH command it sees is recorded in OUT/auth.jsonl with whether the
connection was secured at that moment.

Modes:
  plain             no TLS offered
  starttls          STARTTLS offered (needs --cert and --key)
  starttls-refused  STARTTLS offered, but the command is answered 454
  refuse            the greeting is "554", then the connection closes
  drop              greets, answers EHLO, then closes the connection
  stall             accepts connections and never says anything
"""
import argparse
import asyncio
import json
import os
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", default="plain")
    p.add_argument("--auth", default="", help="USER:PASSWORD required to send")
    p.add_argument("--cert", default="")
    p.add_argument("--key", default="")
    p.add_argument("--out", required=True)
    p.add_argument("--lifetime", type=float, default=120.0)
    return p.parse_args()


ARGS = parse()
COUNT = [0]


def record_auth(secured):
    with open(os.path.join(ARGS.out, "auth.jsonl"), "a") as f:
        f.write(json.dumps({"secured": secured}) + "\n")


class Handler:
    async def handle_DATA(self, server, session, envelope):
        COUNT[0] += 1
        base = os.path.join(ARGS.out, str(COUNT[0]))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        login = session.auth_data
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "secured": session.ssl is not None,
            "authenticated": bool(session.authenticated),
            "login": login.login.decode() if isinstance(login, LoginPassword) else "",
        }
        with open(base + ".json", "w") as f:
            json.dump(meta, f)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    user, _, password = ARGS.auth.partition(":")
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
          and auth_data.password.decode() == password)
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


class RecordingSMTP(SMTP):
    async def smtp_AUTH(self, arg):
        record_auth(self._tls_protocol is not None)
        return await super().smtp_AUTH(arg)


class RefusingStartTls(RecordingSMTP):
    async def smtp_STARTTLS(self, arg):
        await self.push("454 4.7.0 TLS not available due to temporary reason")


def smtp_factory():
    kwargs = {"decode_data": False, "hostname": "mail.test"}
    cls = RecordingSMTP
    if ARGS.mode in ("starttls", "starttls-refused"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(ARGS.cert, ARGS.key)
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = False
        if ARGS.mode == "starttls-refused":
            cls = RefusingStartTls
    if ARGS.auth:
        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
        kwargs["auth_require_tls"] = ARGS.mode == "starttls"
    return lambda: cls(Handler(), **kwargs)


class Refuse(asyncio.Protocol):
    def connection_made(self, transport):
        transport.write(b"554 5.3.2 No service here\r\n")
        transport.close()


class Drop(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport
        transport.write(b"220 mail.test ESMTP\r\n")

    def data_received(self, data):
        self.transport.write(b"250-mail.test\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n")
        self.transport.close()


class Stall(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport  # keeps it open, says nothing


async def main():
    loop = asyncio.get_running_loop()
    os.makedirs(ARGS.out, exist_ok=True)
    factory = {"refuse": Refuse, "drop": Drop, "stall": Stall}.get(ARGS.mode) or smtp_factory()
    server = await loop.create_server(factory, "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    print(port, flush=True)
    stop = loop.create_future()

    def watch_stdin():
        sys.stdin.read()
        loop.call_soon_threadsafe(lambda: stop.done() or stop.set_result(None))

    threading.Thread(target=watch_stdin, daemon=True).start()
    try:
        await asyncio.wait_for(stop, ARGS.lifetime)
    except asyncio.TimeoutError:
        pass
    server.close()


asyncio.run(main())
