#!/usr/bin/env python3
"""The Debian package, unpacked and run by a new ordinary user.

Builds the package with cpack from the built tree, checks its menu entry and
AppStream metadata, unpacks it into a scratch root (nothing is installed on
the system), creates a user with `useradd -m` and runs the unpacked client as
that user with Chromium's sandbox on, in a private X server against the demo
catalogue and site. Checks that the main window shows the home page, a movie
plays, a second start brings the first window up and exits, and closing saves
the history into the user's data folder. Removes the user and the scratch root
afterwards. Exits 77 (skipped) when it cannot run here (not root, a tool
missing, a port taken), and fails instead when CI=true is set.
"""

import glob
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e import MAIN_CAPTION, TITLE, Run, cannot_run  # noqa: E402
from stack import PortTaken, Stack, stack_arguments, wait_until  # noqa: E402

TOOLS = ["cpack", "dpkg-deb", "useradd", "userdel", "runuser", "pgrep", "Xvfb", "xdotool",
         "desktop-file-validate", "appstreamcli"]


def build_package(build_dir, out_dir):
    subprocess.run(["cpack", "-G", "DEB", "-B", out_dir, "--config", os.path.join(build_dir, "CPackConfig.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    packages = glob.glob(os.path.join(out_dir, "zirrabee_*.deb"))
    assert len(packages) == 1, f"cpack made {packages}"
    return packages[0]


def check_metadata(root):
    desktop = os.path.join(root, "usr/share/applications/org.zirrabee.Zirrabee.desktop")
    metainfo = os.path.join(root, "usr/share/metainfo/org.zirrabee.Zirrabee.metainfo.xml")
    for path in (desktop, metainfo, os.path.join(root, "usr/share/icons/hicolor/scalable/apps/zirrabee.svg"),
                 os.path.join(root, "usr/lib/zirrabee/ruffle/ruffle.js")):
        assert os.path.isfile(path), f"the package has no {path[len(root):]}"
    subprocess.run(["desktop-file-validate", desktop], check=True)
    subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], check=True, stdout=subprocess.DEVNULL)


class User:
    """A fresh ordinary user for the run; removed with its home and processes on exit."""

    def __init__(self):
        self.name = f"zrb{os.getpid()}"
        self.created = False

    def __enter__(self):
        subprocess.run(["useradd", "-m", "-s", "/bin/sh", self.name], check=True)
        self.created = True
        entry = pwd.getpwnam(self.name)
        self.uid, self.home = entry.pw_uid, entry.pw_dir
        return self

    def __exit__(self, *exc):
        if self.created:
            for pid in self.pids():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            wait_until(lambda: not self.pids(), 10, f"{self.name}'s processes to end")
            subprocess.run(["userdel", "-r", self.name], stderr=subprocess.DEVNULL)

    def pids(self, name=None):
        result = subprocess.run(["pgrep", "-U", str(self.uid), *(["-x", name] if name else [])],
                                capture_output=True, text=True)
        return [int(pid) for pid in result.stdout.split()]

    def command_lines(self):
        lines = []
        for pid in self.pids():
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    lines.append(f.read().replace(b"\0", b" ").decode(errors="replace"))
            except FileNotFoundError:
                pass
        return lines

    def command(self, stack, *command):
        """The command run as this user on the stack's display, with nothing of root's environment."""
        return ["runuser", "-u", self.name, "--", "env", "-i", f"DISPLAY={stack.display}", f"HOME={self.home}",
                f"USER={self.name}", "PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8",
                "QT_LOGGING_RULES=qt.webenginecontext.info=false;js.*=false", *command]


class UserStack(Stack):
    """The demo stack that starts the client as the given user."""

    def __init__(self, user, *args):
        super().__init__(*args)
        self.user = user

    def launch(self, command, log):
        return self.spawn(self.user.command(self, *command), stdout=log, stderr=subprocess.STDOUT)


class PackageRun(Run):
    def __init__(self, stack, exe, artifacts, user):
        super().__init__(stack, exe, artifacts)
        self.user = user

    def start_client(self, log):
        super().start_client(log)
        helpers = [line for line in self.user.command_lines() if "QtWebEngineProcess" in line]
        assert helpers, "no Chromium helper process runs for the user"
        unsandboxed = [line for line in helpers if "--no-sandbox" in line]
        assert not unsandboxed, f"Chromium runs without its sandbox: {unsandboxed}"

    def second_start(self, log):
        focus_before = self.stack.xdotool("getwindowfocus").strip()
        started = time.monotonic()
        second = subprocess.run(self.user.command(self.stack, self.exe), stdout=log, stderr=subprocess.STDOUT,
                                timeout=30)
        assert second.returncode == 0, f"the second start exited with {second.returncode}"
        clients = self.user.pids("zirrabee")
        assert len(clients) == 1, f"copies running: {clients}"
        wait_until(lambda: self.stack.xdotool("getwindowfocus").strip() == self.main, 10,
                   f"the main window to take the focus (it was on {focus_before})")
        print(f"package: a second start raised the first window and left after {time.monotonic() - started:.1f} s")

    def close(self):
        pids = self.user.pids("zirrabee")
        assert len(pids) == 1, f"expected one client, found {pids}"
        os.kill(pids[0], signal.SIGTERM)
        self.client.wait(30)
        assert self.client.returncode == 0, f"the client exited with {self.client.returncode}"
        history = os.path.join(self.user.home, ".local/share/zirrabee/listview.dat")
        with open(history, "rb") as f:
            lines = f.read().decode("gbk").split("\r\n")
        assert lines == [TITLE, ""], f"the history holds {lines}"
        assert not os.path.exists(os.path.join(os.path.dirname(os.path.realpath(self.exe)), "listview.dat"))


def main():
    parser = stack_arguments(__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--catalogue-host", required=True)
    args = parser.parse_args()
    if os.getuid() != 0:
        return cannot_run("creating a user and running the client as that user needs root")
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        return cannot_run(f"missing {', '.join(missing)} (scripts/setup installs them)")
    if args.catalogue_host != "127.0.0.1":
        return cannot_run(f"the client was built for the catalogue on {args.catalogue_host}")
    shutil.rmtree(args.work, ignore_errors=True)
    artifacts = os.path.join(args.work, "artifacts")
    os.makedirs(artifacts)
    client_log = os.path.join(args.work, "client.log")
    root = tempfile.mkdtemp(prefix="zirrabee-root-")
    try:
        os.chmod(root, 0o755)
        package = build_package(args.build_dir, os.path.join(args.work, "deb"))
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        check_metadata(root)
        with User() as user, \
                UserStack(user, args.work, args.site_root, args.catalogue_port, args.password, args.ruffle) as stack, \
                open(client_log, "w") as log:
            run = PackageRun(stack, os.path.join(root, "usr/bin/zirrabee"), artifacts, user)
            try:
                run.start_client(log)
                run.open_category()
                run.open_detail_page()
                run.play()
                run.second_start(log)
                run.close()
            except (AssertionError, subprocess.TimeoutExpired):
                if run.main:
                    stack.screenshot("root", os.path.join(artifacts, "failure.png"))
                print("package: site requests:\n" + "\n".join(" ".join(r) for r in stack.requests()))
                raise
    except PortTaken as error:
        return cannot_run(str(error))
    except (AssertionError, subprocess.TimeoutExpired, subprocess.CalledProcessError):
        if os.path.exists(client_log):
            with open(client_log, encoding="utf-8", errors="replace") as f:
                print("package: client output:\n" + f.read())
        raise
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"package: {os.path.basename(package)} unpacked and run by a new user with the sandbox on: "
          f"home page, {TITLE} played, second start handed over, history saved in the user's data folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
