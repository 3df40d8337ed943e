#!/usr/bin/env python3
"""Generates a configuration shaped like the ones appliances hold.

usage: bench/gen_varied.py --vs N [--seed S] [options] > bahd.conf

Unlike gen_config.awk, whose VSs all look alike, this one mixes what real
configurations carry: every key a VS, rule or parameter section knows;
IPv4 and IPv6 services and real servers in the spellings people write;
every real-server option, disabled servers, DNS names and follow chains;
SSL services with named and custom cipher lists; masters with sub-VSs;
rules of every type and match type; names with blanks, quotes and markup;
comments and blank lines. The same arguments always give the same bytes.

Services come in sites: a site is one address with one or more VSs on it
(an HTTPS service and the plain-HTTP one that follows it, a master and its
sub-VSs, a DNS or mail service, ...), whose VSs share the site's pool of
real servers. --vs counts every VS section, sub-VSs included; VS numbers
run from 1 in file order.
"""

import argparse
import ipaddress
import random
import re
import sys

APPS = ("shop", "billing", "crm", "erp", "portal", "intranet", "webmail", "api", "auth",
        "sso", "vpn", "static", "media", "reports", "hr", "payroll", "wiki", "tickets",
        "git", "ci", "grafana", "kibana", "exchange", "owa", "sharepoint", "storefront",
        "helpdesk", "booking", "search", "checkout", "catalog", "inventory", "partner",
        "b2b", "edi", "docs", "status", "cms", "events", "learning", "analytics")
ENVS = ("prod", "staging", "dev", "test", "dr", "eu", "us", "apac", "int")
DOMAINS = ("example.com", "example.net", "corp.example.org", "acme-industries.example",
           "shop.example.co.uk", "internal.example.com")
WORDS = ("Frontend", "Backend", "Gateway", "Service", "Cluster", "Portal", "Mobile", "Legacy",
         "Public", "Internal", "Partner", "Customer")

SCHEDULERS = ("rr", "wlc", "lc", "wrr", "sh", "fixed", "uhash")
PERSIST = ("src", "cookie", "cookie-src", "active-cookie", "active-cook-src", "cookie-hash",
           "cookie-hash-src", "url", "query-hash", "host", "header", "auth", "ua", "super",
           "super-src", "none", "SrcAddr")
CIPHER_SETS = ("Default", "BestPractices", "Intermediate_compatibility",
               "Backward_compatibility", "FIPS", "Legacy_TLS12")
CIPHERS = ("ECDHE-ECDSA-AES256-GCM-SHA384", "ECDHE-RSA-AES256-GCM-SHA384",
           "ECDHE-ECDSA-CHACHA20-POLY1305", "ECDHE-RSA-CHACHA20-POLY1305",
           "ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-RSA-AES128-GCM-SHA256",
           "ECDHE-ECDSA-AES256-SHA384", "ECDHE-RSA-AES256-SHA384", "ECDHE-ECDSA-AES128-SHA256",
           "ECDHE-RSA-AES128-SHA256", "DHE-RSA-AES256-GCM-SHA384", "DHE-RSA-AES128-GCM-SHA256",
           "AES256-GCM-SHA384", "AES128-GCM-SHA256", "AES256-SHA256", "AES128-SHA256",
           "AES256-SHA", "AES128-SHA", "DES-CBC3-SHA")
CIPHER_TAILS = ("!aNULL", "!eNULL", "!MD5", "!RC4", "!3DES", "!EXPORT")
WAF_SETS = ("base", "sqli", "xss", "lfi", "rfi", "rce", "scanner", "protocol", "session",
            "php", "java", "iis", "bots")
CRS_RULES = ("REQUEST-911-METHOD-ENFORCEMENT", "REQUEST-913-SCANNER-DETECTION",
             "REQUEST-920-PROTOCOL-ENFORCEMENT", "REQUEST-921-PROTOCOL-ATTACK",
             "REQUEST-930-APPLICATION-ATTACK-LFI", "REQUEST-931-APPLICATION-ATTACK-RFI",
             "REQUEST-932-APPLICATION-ATTACK-RCE", "REQUEST-933-APPLICATION-ATTACK-PHP",
             "REQUEST-941-APPLICATION-ATTACK-XSS", "REQUEST-942-APPLICATION-ATTACK-SQLI",
             "REQUEST-943-APPLICATION-ATTACK-SESSION-FIXATION",
             "RESPONSE-950-DATA-LEAKAGES", "RESPONSE-951-DATA-LEAKAGES-SQL")
CONTENT_TYPES = ("application/x-www-form-urlencoded", "multipart/form-data", "application/json",
                 "text/xml", "application/xml", "application/soap+xml")
COUNTRIES = ("CN", "RU", "KP", "IR", "SY", "BY", "VE", "CU", "NG", "PK", "VN", "BR", "IN")
HEADERS = ("X-Forwarded-Proto", "X-Forwarded-For", "X-Real-IP", "Strict-Transport-Security",
           "X-Frame-Options", "Content-Security-Policy", "X-Content-Type-Options",
           "Cache-Control", "Server", "X-Powered-By", "X-AspNet-Version", "Via",
           "X-Request-ID", "X-Client-Cert", "X-Tenant")
MATCH_TYPES = ("regex", "prefix", "postfix", "regex+host", "prefix+host", "postfix+host")
MATCH_SPELLINGS = (str.lower, str.title, str.upper)

# Rule types: content (matching) rules, then the header and rewriting ones.
CONTENT, ADDHEADER, DELHEADER, REPLACEHEADER, REPLACEURI, REPLACEBODY = range(6)
RULE_TYPE_WEIGHTS = (55, 12, 10, 8, 8, 7)

# The first rules show every rule type and match type.
MIN_RULES = 12
WILDCARD_PORT = 2  # PORT: 2 stands for every port

# Site kinds and their shares.
SITE_KINDS = (("web", 42), ("http", 14), ("master", 7), ("tcp", 16), ("udp", 7),
              ("wildcard", 2), ("smtp", 4), ("ldap", 3), ("outbound", 2), ("esp", 3))

TCP_SERVICES = ((3306, "tcp", "mysql"), (1433, "tcp", "mssql"), (5432, "tcp", "pgsql"),
                (22, "tcp", "ssh"), (3389, "rdp", "rdp"), (1521, "tcp", "oracle"),
                (6379, "tcp", "redis"), (9200, "http", "elastic"), (5672, "tcp", "amqp"),
                (8080, "http", "tomcat"), (8000, "http", "app"), (9443, "https", "admin"))
UDP_SERVICES = ((53, "dns", "dns"), (1812, "radius", "radius"), (514, "none", "syslog"),
                (5060, "sip", "sip"), (123, "none", "ntp"), (161, "none", "snmp"))


def normal6(text):
    """An IPv6 address in the compressed lower-case form the tool prints."""
    return str(ipaddress.IPv6Address(text))


class Writer:
    """Lines of one section, as "KEY: value"."""

    def __init__(self):
        self.lines = []

    def kv(self, key, value):
        self.lines.append(f"{key}: {value}")

    def raw(self, line):
        self.lines.append(line)


class Generator:
    def __init__(self, a):
        self.a = a
        self.rnd = random.Random(a.seed)
        self.out = []
        self.next_vid = 1
        self.next_rsid = 1
        self.vip4_used = set()
        self.vip6_next = 0
        self.rs_host = 0
        self.certs = [self.cert_name(i) for i in range(max(8, a.vs // 12))]
        self.shared_pool4 = [self.backend4() for _ in range(64)]
        self.shared_pool6 = [self.backend6() for _ in range(32)]
        self.content_rules = []
        self.other_rules = []
        self.showcase = False
        self.custom_count = 0
        self.waf_count = 0

    # -- small pickers -------------------------------------------------------

    def chance(self, p):
        return self.rnd.random() < p

    def opt(self, p):
        """Whether an optional setting is written: in the first site of each
        kind always, so that even a small file has every key."""
        return self.showcase or self.rnd.random() < p

    def pick(self, seq):
        return self.rnd.choice(seq)

    def some(self, seq, lo, hi):
        n = self.rnd.randint(lo, min(hi, len(seq)))
        return self.rnd.sample(seq, n)

    def weighted(self, pairs):
        return self.rnd.choices([k for k, _ in pairs], [w for _, w in pairs])[0]

    def host(self, app=None):
        app = app or self.pick(APPS)
        return f"{app}{self.rnd.randint(1, 40)}.{self.pick(ENVS)}.{self.pick(DOMAINS)}"

    def cert_name(self, i):
        rnd = random.Random(f"cert:{self.a.seed}:{i}")
        app = rnd.choice(APPS)
        form = rnd.randrange(4)
        if form == 0:
            return f"wildcard-{rnd.choice(DOMAINS).replace('.', '-')}-{2022 + i % 4}"
        if form == 1:
            return f"{app}-{rnd.choice(ENVS)}-{2023 + i % 3}"
        if form == 2:
            return f"{app}.{rnd.choice(DOMAINS)}_ecdsa"
        return f"{app}_{rnd.choice(ENVS)}_san_{i}"

    def vs_name(self, app, env, port):
        form = self.rnd.randrange(10)
        if form < 4:
            return f"{app}-{env}-{port}"
        if form < 6:
            return f"{app.title()} {self.pick(WORDS)} {env}"
        if form == 6:
            return f'"{app.title()} {self.pick(WORDS)} ({env.upper()})"'
        if form == 7:
            return f"'{app} {port} {env}'"
        if form == 8:
            return f"{app.title()} & {self.pick(WORDS)} <{env}>"
        return f"{app}_{env}_{self.rnd.randint(1, 999):03d} - owner: team-{self.pick(APPS)}"

    # -- addresses -----------------------------------------------------------

    def vip4(self):
        while True:
            n = (self.pick((172 << 24 | 16 << 16, 192 << 24 | 168 << 16, 10 << 24 | 200 << 16))
                 + self.rnd.randrange(1 << 16))
            if n & 255 not in (0, 255) and n not in self.vip4_used:
                self.vip4_used.add(n)
                return ".".join(str(n >> s & 255) for s in (24, 16, 8, 0))

    def vip6(self):
        self.vip6_next += 1
        n = self.vip6_next
        host = self.rnd.randrange(1, 0xfff)
        return normal6(f"2001:db8:{0x100 + n // 200:x}:{n % 200 * 7:x}::{host:x}")

    def backend4(self):
        self.rs_host += 1 + self.rnd.randrange(3)
        n = self.rs_host
        return f"10.{n >> 16 & 255}.{n >> 8 & 255}.{max(1, n & 255)}"

    def backend6(self):
        self.rs_host += 1 + self.rnd.randrange(3)
        n = self.rs_host
        prefix = "fd00:10" if n % 3 else "2001:db8:a0"
        return normal6(f"{prefix}:{n >> 12:x}::{n & 0xfff or 1:x}")

    @staticmethod
    def full6(addr):
        """The eight groups of an address, each written with four digits."""
        return ipaddress.IPv6Address(addr).exploded

    def rs_spelling(self, addr, port, v6):
        """A real-server address as people write it after -r."""
        if not v6:
            if port == 0:
                return addr
            return f"{addr}+{port}" if self.chance(0.15) else f"{addr}:{port}"
        form = self.rnd.randrange(20)
        if port == 0:
            return self.full6(addr) if form < 3 else addr
        if form < 8:
            return f"[{addr}]:{port}"
        if form < 11:
            return f"{addr}+{port}"
        if form < 14:
            return f"[{addr}]+{port}"
        if form < 17:
            return f"[{self.full6(addr)}]:{port}"
        return f"{self.full6(addr).replace(':', '')}:{port}"

    def vip_spelling(self, addr, v6):
        # A few hand-edited files write an IPv6 address in full; such a VS is
        # found by number or name, not by its address.
        return self.full6(addr) if v6 and self.chance(0.04) else addr

    def service(self, vip, port, proto, v6):
        flag = "-u" if proto == "udp" else "-t"
        return f"{flag} [{vip}]:{port}" if v6 else f"{flag} {vip}:{port}"

    # -- rules ---------------------------------------------------------------

    def rule_list(self, content, lo, hi):
        pool = self.content_rules if content else self.other_rules
        ids = [str(i) for i in self.some(pool, lo, hi)]
        if content and ids and self.chance(0.3):
            ids.append("0")  # the default rule, last
        return (", " if self.chance(0.1) else ",").join(ids)

    def pattern(self, app, match):
        if match in (1, 4):
            return self.pick((f"/{app}/", f"/api/v{self.rnd.randint(1, 3)}/{app}", "/static/",
                              f"/{app}/login", "/.well-known/acme-challenge/"))
        if match in (2, 5):
            return self.pick((".css", ".js", ".png", ".jpg", ".woff2", ".pdf", ".aspx", ".php",
                              f"/{app}.json"))
        return self.pick((f"^/{app}/(v[0-9]+)/.*$", r"^/(images|css|js)/.*\.(png|gif|css|js)$",
                          f"(?i)^/{app}/admin", r"^/api/v[12]/orders/[0-9]+$",
                          "^" + re.escape(f"{app}.{self.pick(DOMAINS)}") + "$",
                          r"\.(jsp|do|action)(\?.*)?$", "^/(login|logout|sso)/"))

    def rules(self, count):
        out = self.out
        out.append("# Content rules and header rules")
        for i in range(count):
            rid = i + 1
            # The first rules cover every type, then every match type.
            if i < 6:
                rtype, match = i, i
            elif i < 12:
                rtype, match = CONTENT, i - 6
            else:
                rtype = self.rnd.choices(range(6), RULE_TYPE_WEIGHTS)[0]
                match = self.rnd.randrange(6)
            app = self.pick(APPS)
            w = Writer()
            w.raw("<RULE>")
            w.kv("ID", rid)
            names = ("match", "addhdr", "delhdr", "rewritehdr", "rewriteuri", "rewritebody")
            w.kv("NAME", f"{names[rtype]}_{app}_{rid}")
            w.kv("TYPE", rtype)
            w.kv("OPTIONS", self.pick(MATCH_SPELLINGS)(MATCH_TYPES[match]))
            header = self.pick(HEADERS)
            if rtype in (CONTENT, DELHEADER, REPLACEHEADER, REPLACEURI, REPLACEBODY):
                value = header if rtype == DELHEADER else self.pattern(app, match)
                w.kv("VALUE", value)
            if rtype in (ADDHEADER, REPLACEHEADER):
                w.kv("HEADER", header)
            if rtype in (ADDHEADER, REPLACEHEADER, REPLACEURI, REPLACEBODY):
                w.kv("REPLACEMENT", self.pick(("https", "max-age=31536000; includeSubDomains",
                                                f"/{app}/v2/\\1", "SAMEORIGIN", "nosniff",
                                                f"https://{self.host(app)}/",
                                                "<!-- served by the balancer -->")))
            w.kv("NOCASE", int(self.chance(0.4)))
            w.kv("NEGATION", int(self.chance(0.1)))
            if rtype == REPLACEURI:
                w.kv("FORCEVERS", int(self.chance(0.3)))
            else:
                w.kv("INCQUERY", int(self.chance(0.2)))
            if self.chance(0.3) or i < 6:
                w.kv("MUSTFAIL", int(self.chance(0.2)))
                w.kv("ONLYONFLAG", self.rnd.randint(0, 9))
                w.kv("ONLYONNOFLAG", self.rnd.randint(0, 9))
                w.kv("SETFLAG", self.rnd.randint(0, 9))
            w.raw("<END RULE>")
            out.extend(w.lines)
            out.append("")
            (self.content_rules if rtype == CONTENT else self.other_rules).append(rid)

    # -- global parameter sections --------------------------------------------

    def globals(self):
        self.out.extend([
            "<CHECKER_ARGS>", "INTERVAL: 10", "TIMEOUT: 5", "RETRY_COUNT: 3", "<END CHECKER_ARGS>",
            "",
            "<ADAPTIVE_ARGS_HTTP_RS>", "INTERVAL: 7", "URL: /server-status/load?format=plain",
            "CTRL_MINP: 5", "HTTP_PORT: 8080", "<END ADAPTIVE_ARGS_HTTP_RS>", "",
            "<ADAPTIVE_ARGS_SDN_GSTATS>", "INTERVAL: 5", "NAVG: 6", "CTRL_MINP: 10",
            "<END ADAPTIVE_ARGS_SDN_GSTATS>", ""])

    # -- VS sections -----------------------------------------------------------

    def rs_count(self):
        base = self.pick((1, 2, 4, 4, 6, 6, 8, 8, 8, 8, 10, 10, 12, 12, 14, 15))
        return max(1, round(base * self.a.rs / 8))

    def pool(self, v6, n):
        fresh = [self.backend6() if v6 else self.backend4() for _ in range(n)]
        if self.chance(0.1):
            shared = self.shared_pool6 if v6 else self.shared_pool4
            fresh[: n // 2] = self.some(shared, n // 2, n // 2)
        return fresh

    def new_vid(self):
        vid = self.next_vid
        self.next_vid += 1
        return vid

    def ciphers_for(self, vid):
        """A custom cipher list that depends on the seed and VS number only, so
        files of every size agree on what VS n records."""
        rnd = random.Random(f"ciphers:{self.a.seed}:{vid}")
        picked = sorted(rnd.sample(range(len(CIPHERS)), rnd.randint(4, 14)))
        tails = rnd.sample(CIPHER_TAILS, rnd.randint(0, 3))
        return ":".join([CIPHERS[i] for i in picked] + tails)

    def base_keys(self, w, vid, vip, port, proto, name):
        w.kv("VID", vid)
        w.kv("VIP", vip)
        w.kv("PORT", port)
        w.kv("PROTO", proto)
        if self.chance(0.9):
            w.kv("NAME", name)
        elif self.chance(0.3):
            w.kv("NAME", "NULL")  # keeps the VS without a name
        w.kv("ENABLE", 0 if self.chance(0.03) else 1)

    def health(self, w, checker, app, port):
        w.kv("CHECKER_TYPE", checker)
        if checker in ("http", "https"):
            w.kv("CHECKURL", self.pick(("/health", "/status?full=1", f"/{app}/ping",
                                        f"/api/v2/{app}/health/ready", "/index.html",
                                        f"/{app}/monitor/check.aspx?probe=lb&verbose=0")))
            if self.opt(0.5):
                w.kv("CHECKHOST", self.host(app))
            if self.opt(0.35):
                w.kv("CHECKPAT", self.pick(("200 OK", '"status":\\s*"(UP|ok)"',
                                            "<title>Login</title>", "Service is healthy & ready",
                                            f"{app}: alive; db=ok; cache=ok")))
            if self.opt(0.25):
                w.kv("CHECKHEADERS", self.pick((
                    "X-Health-Probe: balancer; Accept: application/json",
                    "Authorization: Basic bW9uaXRvcjpzZWNyZXQ=; Cache-Control: no-cache",
                    f"Host: {self.host(app)}; User-Agent: lb-probe/2.1")))
            if self.opt(0.08):
                w.kv("CHECKPOSTDATA", '{"probe":"balancer","checks":["db","cache","queue"],'
                     f'"service":"{app}","timeoutMs":{self.rnd.randint(500, 3000)}}}')
                w.kv("USEGET", 0)
            else:
                w.kv("USEGET", int(self.chance(0.6)))
            w.kv("CHECKVERSION", self.pick((0, 1, 1, 2)))
            if self.opt(0.2):
                w.kv("CHECKMINLEN", self.pick((2, 16, 100)))
            if self.opt(0.2):
                w.kv("CHKCODES", " ".join(str(c) for c in sorted(
                    self.some((301, 302, 303, 307, 401, 403, 404, 500, 503), 1, 4))))
        if self.opt(0.15):
            w.kv("CHKPORT", self.pick((port, 8080, 8081, 9090, 10250)))
        if self.opt(0.15):
            w.kv("CHKINTERVAL", self.pick((5, 10, 15, 30)))
            w.kv("CHKTIMEOUT", self.pick((2, 3, 5, 10)))
            w.kv("CHKRETRYCOUNT", self.pick((1, 2, 3, 5)))

    def http_keys(self, w, app, env, ssl):
        w.kv("FORCEL7", 1)
        if self.opt(0.6):
            persist = self.pick(PERSIST)
            w.kv("PERSIST", persist)
            if "cookie" in persist.lower() or self.showcase:
                w.kv("COOKIE", self.pick(("JSESSIONID", "ASP.NET_SessionId", "PHPSESSID",
                                          f"{app.upper()}_SID", "lb_persist")))
            if persist in ("query-hash", "url") or self.showcase:
                w.kv("QUERYTAG", self.pick(("sessionid", "sid", "token")))
            if self.opt(0.2):
                w.kv("REFRESHPERSIST", 1)
        w.kv("IDLETIME", self.pick((660, 900, 1800, 3600)))
        if self.opt(0.3):
            w.kv("CACHE", 1)
            w.kv("CPERCENT", self.pick((10, 20, 50)))
        w.kv("COMPRESS", int(self.chance(0.4)))
        if self.opt(0.3):
            w.kv("ADDVIA", 1)
        w.kv("VERIFY", self.pick((0, 0, 0, 1, 2)))
        w.kv("MULTICONNS", int(self.chance(0.3)))
        if self.opt(0.2):
            w.kv("ERRCODE", self.pick((302, 503)))
            w.kv("ERRORPAGE", 1)
            w.kv("ERRURL", f"https://status.{self.pick(DOMAINS)}/maintenance.html?site={app}"
                 f"&env={env}&lang=en#contact us")
        if self.opt(0.25):
            w.kv("XTRHDRKEY", self.pick(("X-Forwarded-Proto", "Strict-Transport-Security",
                                         "X-Balancer", "X-Client-Verify")))
            w.kv("XTRHDRVAL", self.pick(("https", "max-age=31536000; includeSubDomains; preload",
                                         f"{app}-{env}", "SUCCESS")))
        if self.opt(0.1):
            w.kv("COPYHDRKEY", self.pick(("X-Forwarded-For", "X-Real-IP", "True-Client-IP")))
            w.kv("COPYHDRVAL", self.pick(("X-Original-Client", "X-Client-IP")))
        if self.opt(0.4):
            w.kv("RULES", self.rule_list(True, 1, 3))
        if self.opt(0.1):
            w.kv("PREPROCESS", self.rule_list(True, 1, 2))
        if self.opt(0.35):
            w.kv("REQUESTS", self.rule_list(False, 1, 4))
        if self.opt(0.3):
            w.kv("RESPONSES", self.rule_list(False, 1, 3))
        if self.opt(0.05):
            w.kv("MATCHBODY", self.rule_list(False, 1, 2))
        if self.opt(0.15):
            w.kv("REWRITE", self.pick((1, 2)))
        w.kv("SECHDRS", self.pick((0, 0, 1, 3)))
        if ssl:
            w.kv("HTTP2", int(self.chance(0.5)))
        if self.opt(0.12):
            self.waf(w, app)
        if self.opt(0.08):
            w.kv("ADAPTIVE_METHOD", self.pick(("http_rs", "http_rs", "sdn_gstats")))

    def ssl_keys(self, w, vid, app, reverse=False):
        w.kv("SSLACCEL", 1)
        if reverse:
            w.kv("REVERSE", 1)
        elif self.chance(0.9):  # else the name derived from the address
            names = self.some(self.certs, 2, 3) if self.chance(0.2) else [self.pick(self.certs)]
            w.kv("CERTFILE", " ".join(names))
        # A list without a set name makes the dump record a custom set; kept
        # near the requested share of all VSs.
        if self.custom_count < self.a.custom_ciphers * vid and self.chance(0.6):
            self.custom_count += 1
            w.kv("CIPHERS", self.ciphers_for(vid))
        elif self.opt(0.1):
            # A named set wins over the list.
            w.kv("CIPHERS", self.ciphers_for(vid))
            w.kv("CIPHERSET", self.pick(CIPHER_SETS))
        elif self.chance(0.7):
            w.kv("CIPHERSET", self.pick(CIPHER_SETS))
        w.kv("TLSTYPE", self.pick((0, 1, 2, 3, 4)))
        if self.opt(0.3):
            w.kv("REENCRYPT", 1)
            if self.opt(0.3):
                w.kv("REVERSESNI", self.host(app))
        if self.opt(0.12):
            w.kv("CLIENTCERT", self.pick((1, 2, 3)))
            w.kv("CLIENTCFILE", f"client-{app}-ca")
            w.kv("VERIFYCERTS", " ".join(self.some(self.certs, 1, 3)))
        if self.opt(0.2):
            w.kv("NEEDHNAME", 1)
        if self.opt(0.1):
            w.kv("PASSCIPHER", 1)
            w.kv("PASSSNI", 1)

    def waf(self, w, app):
        # Both WAF modes, the rule-set one less often.
        self.waf_count += 1
        mode = 1 if self.waf_count % 3 == 1 else 2
        w.kv("INTERCEPT", mode)
        w.kv("INTERCEPTOPTS", self.pick((0, 1, 3, 7)))
        w.kv("MAXINCIDENTS", self.pick((0, 10, 50, 100)))
        if mode == 1:
            w.kv("INTERCEPTRULES", ",".join(self.some(WAF_SETS, 2, 7)))
            if self.opt(0.4):
                w.kv("INTERCEPTRULESDIS", ",".join(self.some(WAF_SETS, 1, 2)))
            w.kv("INTERCEPTPOSTCTYPES", " ".join(self.some(CONTENT_TYPES, 1, 3)))
            return
        w.kv("IOPTS", self.pick((1, 5, 13)))
        w.kv("IPARANOIA", self.rnd.randint(1, 4))
        w.kv("ITESTPARANOIA", self.rnd.randint(1, 4))
        w.kv("ITHRESHOLD", self.pick((5, 10, 25)))
        w.kv("IRULES", ",".join(self.some(CRS_RULES, 4, 11)))
        if self.opt(0.4):
            w.kv("ICUSTOM", f"custom_{app}_rules.conf,custom_common.conf")
        if self.opt(0.5):
            w.kv("IEXCLUDES", f"/{app}/upload/*,/api/graphql,/static/*,/healthz")
        if self.opt(0.3):
            w.kv("ICOUNTRIES", " ".join(self.some(COUNTRIES, 2, 8)))
        w.kv("IBLOCKIP", int(self.chance(0.3)))
        w.kv("IAUDITPARTS", self.pick(("ABIJDEFHZ", "ABCFHZ", "ABIFHZ")))
        if self.opt(0.5):
            w.kv("IDISABLED", " ".join(str(self.rnd.randint(911000, 959999))
                                       for _ in range(self.rnd.randint(1, 8))))
        w.kv("IPCRELIMIT", self.pick((1000, 10000, 100000)))
        w.kv("IPOSTCTYPES", "|".join(self.some(CONTENT_TYPES, 2, 4)))

    def esp(self, w, app):
        dom = self.pick(DOMAINS)
        outauth = 3 if self.showcase else self.pick((0, 1, 2, 3))
        w.kv("ESP", 1)
        w.kv("INAUTH", self.pick((1, 2, 4)) if self.showcase else self.pick((0, 1, 2, 4)))
        w.kv("OUTAUTH", outauth)
        w.kv("DOMAIN", f"{app.upper()}.{dom.upper()}")
        if self.opt(0.3):
            w.kv("ALTDOMAINS", " ".join(d.upper() for d in self.some(DOMAINS, 1, 3)))
        if outauth == 3:
            w.kv("OUTCONF", f"kcd:HTTP/{self.host(app)}@{dom.upper()}")
        w.kv("SSODIR", self.pick(("blank", "form_en", "form_de", "basic", "custom_corp")))
        w.kv("LOGOFF", f"/{app}/logout.do")
        w.kv("SSOMSG", self.pick(("Please sign in with your corporate account.",
                                  "Access to <b>internal</b> systems is logged & audited",
                                  f"Welcome to {app} - use your e-mail address")))
        w.kv("ESPLOG", self.pick((0, 1, 3)))
        w.kv("ESPPUBPRIV", int(self.chance(0.5)))
        w.kv("ESPDISPASS", int(self.chance(0.2)))
        w.kv("ESPPERMCOOKIE", int(self.chance(0.2)))
        groups = ("web-users", "admins", "finance", "hr", "partners", "contractors")
        w.kv("ESPGROUPS", ";".join(f"CN={g},OU=Groups,DC={dom.split('.')[0]},DC=local"
                                   for g in self.some(groups, 1, 3)))
        if self.opt(0.3):
            w.kv("ESPGRSIDS", ",".join(f"S-1-5-21-{self.rnd.randrange(10 ** 9)}-"
                                       f"{self.rnd.randrange(10 ** 4)}" for _ in range(2)))
        w.kv("ESPNESTED", int(self.chance(0.3)))
        w.kv("ESPMULTIDOMAIN", int(self.chance(0.2)))
        if self.opt(0.2):
            w.kv("ESPSTEERING", "admins:admin-pool;finance:fin-pool")
        if self.opt(0.3):
            w.kv("SMTPALLOW", f"{dom} mail.{dom}")
        w.kv("ECPLINK", f"https://password.{dom}/change?return={app}")
        w.kv("ECPMSG", "Your password expires soon")
        w.kv("ECPEXPW", int(self.chance(0.5)))
        w.kv("ECPEXPWDAYS", self.pick((7, 14, 30)))
        captcha = self.opt(0.2)
        w.kv("CAPTCHA", int(captcha))
        if captcha:
            w.kv("CAPTCHAPUBKEY", f"6Lc{self.rnd.getrandbits(128):032x}")
            w.kv("CAPTCHAPRIVKEY", f"6Lc{self.rnd.getrandbits(128):032x}")
            w.kv("CAPTCHAURL", "https://www.google.com/recaptcha/api.js")
            w.kv("CAPTCHAVERIFY", "https://www.google.com/recaptcha/api/siteverify")
        w.kv("HOSTALLOW", f"{app}.{dom} www.{app}.{dom}")
        w.kv("DIRALLOW", f"/{app}/*,/static/*")
        if self.opt(0.5):
            w.kv("EXCLUDEDIR", "/public/*,/favicon.ico")
        if self.opt(0.3):
            w.kv("SERVERFBAPATH", f"/{app}/login.jsp")
            w.kv("SERVERFBA", "username=%u&password=%p&login=Sign+in")
            w.kv("SERVERFBAUNAMEONLY", int(self.chance(0.3)))
        if self.opt(0.2):
            w.kv("TOKENSERVER", f"https://idp.{dom}/oauth2/token")
        if self.opt(0.3):
            w.kv("ADDAUTHHDR", "X-Authenticated-User")
        w.kv("NEEDCAC", int(self.chance(0.1)))
        if self.opt(0.3):
            w.kv("VERIFYBEARER", 1)
            w.kv("BEARERCERT", f"jwt-signing-{app}")
            w.kv("BEARERTEXT", f'Bearer realm="{app}", error="invalid_token"')

    def network_keys(self, w, v6, port, extended=False):
        if self.opt(0.06):
            w.kv("ALTVIP", self.vip6() if v6 else self.vip4())
        if self.opt(0.05):
            w.kv("STDBYVIP", self.vip6() if v6 else self.vip4())
            w.kv("STDBYPORT", port)
        if self.opt(0.15):
            w.kv("DFLTGW", "fd00:1::1" if v6 else f"10.{self.rnd.randrange(256)}.0.1")
            if self.opt(0.4):
                w.kv("DFLTGW2", "fd00:1::2" if v6 else f"10.{self.rnd.randrange(256)}.0.2")
        if self.opt(0.04):
            w.kv("MTYPE", self.pick(("std", "fwd", "multi")))
        if self.opt(0.06):
            new = self.backend6 if v6 else self.backend4
            binds = [new() for _ in range(self.rnd.randint(1, 4))]
            w.kv("LOCALBIND", " ".join(binds))
        w.kv("USEFORSNAT", int(self.chance(0.5)))
        w.kv("TRANSPARENT", self.pick((0, 0, 0, 1, 2)))
        if self.opt(0.1):
            w.kv("SUBNETORIG", 1)
        if self.opt(0.05):
            w.kv("QOS", self.pick((1, 2, 3)))
        if self.opt(0.05):
            w.kv("TLIMIT", self.pick((10, 60, 300)))
        if self.opt(0.08):
            w.kv("BANDWIDTH", self.pick((1000, 10000, 100000)))
            w.kv("CPSLIMIT", self.pick((100, 500, 2000)))
            w.kv("RPSLIMIT", self.pick((500, 2000, 10000)))
            w.kv("CONNLIMIT", self.pick((1000, 5000, 50000)))
        if self.opt(0.1):
            w.kv("NRSNEEDED", self.pick((1, 2, 3)))
        # Real servers follow others only under extended health checks.
        w.kv("EXTENDEDHEALTH", int(extended or self.chance(0.2)))

    def head_line(self, w, svc, sched, persist_time, v6):
        line = f"-A {svc} -s {sched}"
        if persist_time:
            line += f" -p {persist_time}"
            if self.opt(0.2):
                line += " -M 64" if v6 else " -M 255.255.255.0"
        w.raw(line)

    def rs_lines(self, w, svc, v6, pool, rs_port, method, follows):
        """One line per real server; returns the ids given to them (0: none)."""
        ids = []
        for k, addr in enumerate(pool):
            # A showcase VS gives every option to its first real server.
            every = self.showcase and k == 0
            opts = [f"-a {svc} -r {self.rs_spelling(addr, rs_port, v6)}", f"-{method}",
                    f"-w {self.pick((1, 1, 1, 10, 50, 100, 1000))}"]
            rsid = 0
            if self.chance(0.95):
                rsid = self.next_rsid
                self.next_rsid += 1
                opts.append(f"-I {rsid}")
            ids.append(rsid)
            if every or self.chance(0.15):
                opts.append(f"-l {self.pick((100, 1000, 5000))}")
            if every or self.chance(0.1):
                opts.append(f"-R {self.pick((50, 200, 1000))}")
            if every or self.chance(0.1):
                opts.append("-c 1")
            if every or self.chance(0.05):
                opts.append(f"-S {self.rnd.randint(20000, 60000)}")
            if every or self.chance(0.08):
                opts.append(f"-y {self.rule_list(True, 1, 2)}")
            if follows and k < len(follows) and follows[k]:
                opts.append(f"-f {follows[k]}")
            if every or self.chance(0.2):
                opts.append(f"-d {self.host()}")
            disabled = self.chance(0.04) or (self.showcase and k == 1)
            w.raw(("!" if disabled else "") + " ".join(opts))
        return ids

    def ipvsadm(self, w, vip, port, proto, v6, pool=(), rs_port=0, method="m", sched="wlc",
                persist_time=0, follows=None, sub_ids=()):
        """The real-server part: the service line, then the real servers or,
        in a master, its sub-VSs. Returns the real servers' ids."""
        svc = self.service(vip, port, proto, v6)
        w.raw("<IPVSADM>")
        self.head_line(w, svc, sched, persist_time, v6)
        for sid in sub_ids:
            w.raw(f"-a {svc} -r #{sid} -w {self.pick((1, 1, 50, 100))}"
                  f" -l {self.pick((0, 0, 1000))} -R {self.pick((0, 0, 200))}")
        if pool and self.opt(0.05):
            w.raw("# servers of the second rack are drained for maintenance")
        ids = self.rs_lines(w, svc, v6, pool, rs_port, method, follows)
        w.raw("<END>")
        return ids

    def section(self, w, comment=None):
        if comment is None and self.chance(0.04):
            comment = f"changed by {self.pick(('admin', 'netops', 'automation'))} " \
                      f"(CHG{self.rnd.randint(10000, 99999)})"
        if comment:
            self.out.append(f"# {comment}")
        self.out.append("<SECTION VS>")
        self.out.extend(w.lines)
        self.out.append("<END VS>")
        self.out.append("")

    # -- sites -----------------------------------------------------------------

    def site(self, kind, room):
        """Writes one site of the kind, in at most `room` VSs."""
        v6 = self.chance(self.a.ipv6)
        vip = self.vip6() if v6 else self.vip4()
        app, env = self.pick(APPS), self.pick(ENVS)
        if kind == "master" and room >= 3:
            self.master_site(vip, v6, app, env, room)
        elif kind in ("web", "esp") and room >= 2:
            self.web_site(vip, v6, app, env, room, esp=kind == "esp")
        elif kind == "udp":
            self.simple_site(vip, v6, env, self.pick(UDP_SERVICES), "udp")
        elif kind == "smtp":
            self.simple_site(vip, v6, env, (25, "smtp", "mail"), "tcp", smtp=True)
        elif kind == "ldap":
            self.simple_site(vip, v6, env, (self.pick((389, 636)), "ldap", "ldap"), "tcp")
        elif kind == "wildcard":
            self.simple_site(vip, v6, env, (WILDCARD_PORT, "icmp", "any"), "tcp")
        elif kind == "outbound":
            self.simple_site(vip, v6, env, (443, "https", "egress"), "tcp", reverse=True)
        elif kind == "http":
            self.simple_site(vip, v6, env, (self.pick((80, 8080, 8000)), "http", app), "tcp")
        else:
            self.simple_site(vip, v6, env, self.pick(TCP_SERVICES), "tcp")

    def web_site(self, vip, v6, app, env, room, esp):
        """An HTTPS service and the plain-HTTP one that follows it, maybe an
        admin port following that: one pool of real servers, each server of a
        later VS following its twin in the one before."""
        pool = self.pool(v6, self.rs_count())
        extra = room >= 3 and (self.showcase or self.chance(0.2))
        ports = [443, 80] + ([8443] if extra else [])
        spelled = self.vip_spelling(vip, v6)
        rs_port = self.pick((80, 8080, 8443, 443))
        sched = self.pick(SCHEDULERS)
        follows = self.showcase or self.chance(0.7)
        vids, twins = [], None
        for i, port in enumerate(ports):
            vid = self.new_vid()
            w = Writer()
            self.base_keys(w, vid, spelled, port, "tcp", self.vs_name(app, env, port))
            ssl = port != 80
            self.health(w, "https" if ssl and self.chance(0.5) else "http", app, port)
            if ssl:
                self.ssl_keys(w, vid, app)
            self.http_keys(w, app, env, ssl)
            if esp and i == 0:
                self.esp(w, app)
            if i > 0:
                # By port on the same address (the address must be written as
                # the tool prints it to be found), else by number.
                if spelled == vip and (i == 1 or not self.showcase) and self.chance(0.6):
                    w.kv("FOLLOW", ports[i - 1])
                else:
                    w.kv("FOLLOWVSID", vids[-1])
            self.network_keys(w, v6, port, extended=follows)
            twins = self.ipvsadm(w, vip, port, "tcp", v6, pool, rs_port, self.pick("mgm"), sched,
                                 self.pick((0, 300, 1800)), twins if follows else None)
            comment = f"{app} {env}: {'https' if ssl else 'http'} on {vip}" \
                if i == 0 and self.chance(0.2) else None
            self.section(w, comment)
            vids.append(vid)

    def master_site(self, vip, v6, app, env, room):
        nsub = min(room - 1, self.rnd.randint(2, 5))
        port = self.pick((443, 80))
        spelled = self.vip_spelling(vip, v6)
        mid = self.new_vid()
        sub_ids = [self.new_vid() for _ in range(nsub)]
        w = Writer()
        self.base_keys(w, mid, spelled, port, "tcp", self.vs_name(app, env, port))
        w.kv("MASTER", 1)
        self.health(w, "http", app, port)
        if port == 443:
            self.ssl_keys(w, mid, app)
        self.http_keys(w, app, env, port == 443)
        self.network_keys(w, v6, port)
        self.ipvsadm(w, vip, port, "tcp", v6, sched=self.pick(SCHEDULERS), sub_ids=sub_ids)
        self.section(w, f"content switching for {app}.{self.pick(DOMAINS)}")
        for sid in sub_ids:
            sapp = self.pick(APPS)
            w = Writer()
            self.base_keys(w, sid, spelled, port, "tcp", self.vs_name(sapp, env, port))
            w.kv("SLAVE", mid)
            self.health(w, "http", sapp, 80)
            w.kv("RULES", self.rule_list(True, 1, 3))
            if self.opt(0.3):
                w.kv("REQUESTS", self.rule_list(False, 1, 2))
            if self.opt(0.2):
                w.kv("PERSIST", "cookie")
                w.kv("COOKIE", f"{sapp}_route")
            self.ipvsadm(w, vip, port, "tcp", v6, self.pool(v6, self.rs_count()),
                         self.pick((80, 8080)), "m", self.pick(SCHEDULERS))
            self.section(w)

    def simple_site(self, vip, v6, env, svc, proto, smtp=False, reverse=False):
        port, checker, label = svc
        app = label if label in APPS else self.pick(APPS)
        vid = self.new_vid()
        w = Writer()
        self.base_keys(w, vid, self.vip_spelling(vip, v6), port, proto,
                       self.vs_name(label, env, port))
        self.health(w, checker, app, port)
        if checker == "ldap":
            w.kv("LDAPENDPOINT", f"ldap-{env}-{self.rnd.randint(1, 9)}")
        if checker in ("http", "https"):
            self.http_keys(w, app, env, checker == "https")
        if reverse:
            self.ssl_keys(w, vid, app, reverse=True)
        elif checker == "https" or port == 636:
            self.ssl_keys(w, vid, app)
        if smtp:
            w.kv("STARTTLS", self.pick((1, 2, 3)))
            w.kv("SMTPALLOW", " ".join(self.some(DOMAINS, 1, 4)))
        if port == WILDCARD_PORT:
            w.kv("SERVERINIT", 1)
            w.kv("SUBNETORIG", 1)
        elif port == 1812:
            w.kv("EXTRAPORTS", "1813")
        elif self.opt(0.08):
            if self.chance(0.5):
                w.kv("RANGE", self.rnd.randint(2, 9))
            else:
                w.kv("EXTRAPORTS", f"{port + 1000},{port + 2000}-{port + 2010}")
        self.network_keys(w, v6, port)
        method = "g" if port == WILDCARD_PORT else self.pick("mmgi")
        # Routed and tunnelled servers often take the service's own port.
        no_port = port == WILDCARD_PORT or (method in "gi" and self.chance(0.5))
        rs_port = 0 if no_port else port
        self.ipvsadm(w, vip, port, proto, v6, self.pool(v6, self.rs_count()), rs_port, method,
                     self.pick(SCHEDULERS), self.pick((0, 0, 60, 3600)))
        self.section(w)

    def run(self):
        a = self.a
        self.out.append(f"# Balancer configuration: {a.vs} virtual services (seed {a.seed})")
        self.out.append("")
        self.globals()
        self.rules(a.rules if a.rules is not None else max(2 * MIN_RULES, a.vs // 10))
        # The first site of each kind shows every optional setting.
        kinds = [k for k, _ in SITE_KINDS]
        while self.next_vid <= a.vs:
            self.showcase = bool(kinds)
            kind = kinds.pop(0) if kinds else self.weighted(SITE_KINDS)
            self.site(kind, a.vs - self.next_vid + 1)
        return "\n".join(self.out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--vs", type=int, required=True, help="number of VS sections, sub-VSs included")
    p.add_argument("--seed", type=int, default=26, help="random seed (default 26)")
    p.add_argument("--rs", type=float, default=8, help="mean real servers per VS (default 8)")
    p.add_argument("--rules", type=int,
                   help=f"number of rules (default VSs / 10, at least {2 * MIN_RULES})")
    p.add_argument("--ipv6", type=float, default=0.3, help="share of IPv6 sites (default 0.3)")
    p.add_argument("--custom-ciphers", type=float, default=0.066,
                   help="share of VSs with a custom cipher list (default 0.066)")
    a = p.parse_args()
    if a.vs < 1:
        p.error("--vs must be at least 1")
    if a.rules is not None and a.rules < MIN_RULES:
        p.error(f"--rules must be at least {MIN_RULES}")
    sys.stdout.write(Generator(a).run())


if __name__ == "__main__":
    main()
