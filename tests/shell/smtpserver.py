"""A mail server on 127.0.0.1 for the report mailer's tests.

    smtpserver.py LOG [CERT KEY [PORT]]

With CERT and KEY it offers STARTTLS and takes no command but EHLO, STARTTLS and QUIT before
it; with a PORT as well it speaks TLS from the first byte on that port instead. Without them it
has no TLS at all (and would take a login in the clear, so a client that sends one is caught).
It prints its port (0 when it cannot have the one asked for), then writes one JSON line per
login and per message to LOG.
"""
import asyncio
import email
import email.policy
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

log_path = sys.argv[1]
tls = None
implicit_port = int(sys.argv[4]) if len(sys.argv) > 4 else None
if len(sys.argv) > 3:
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(sys.argv[2], sys.argv[3])


def record(entry):
    with open(log_path, "a", encoding="utf-8") as log:
        log.write(json.dumps(entry) + "\n")


def authenticator(server, session, envelope, mechanism, auth_data):
    login = auth_data.login.decode("utf-8", "replace")
    password = auth_data.password.decode("utf-8", "replace")
    record({"event": "auth", "login": login, "password": password,
            "tls": session.ssl is not None})
    return AuthResult(success=(password == "right-password"), handled=False)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        text = None
        content_type = None
        for part in message.walk():
            if part.get_content_type() == "text/plain":
                content_type = part["Content-Type"]
                text = part.get_payload(decode=True).decode(part.get_content_charset() or "ascii")
                break
        record({
            "event": "message",
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": message["From"],
            "to": message["To"],
            "date": message["Date"],
            "subject": message["Subject"],
            "content_type": content_type,
            "body": text,
            "tls": session.ssl is not None,
        })
        return "250 OK"


class ImplicitTls(SMTP):
    """The whole connection is TLS: logins are safe from the first command."""

    def connection_made(self, transport):
        super().connection_made(transport)
        self.session.ssl = transport.get_extra_info("ssl_object")


def factory():
    if implicit_port is not None:
        return ImplicitTls(Handler(), authenticator=authenticator, auth_require_tls=False)
    if tls is not None:
        return SMTP(Handler(), tls_context=tls, require_starttls=True,
                    authenticator=authenticator, auth_require_tls=True)
    return SMTP(Handler(), authenticator=authenticator, auth_require_tls=False)


async def main():
    loop = asyncio.get_running_loop()
    try:
        if implicit_port is not None:
            server = await loop.create_server(factory, "127.0.0.1", implicit_port, ssl=tls)
        else:
            server = await loop.create_server(factory, "127.0.0.1", 0)
    except OSError:
        print(0, flush=True)
        return
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
