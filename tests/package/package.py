#!/usr/bin/env python3
"""The Debian package, installed with apt, run by a new user and by root, and purged.

Builds the package with cpack from the built tree and installs it with
`apt-get install ./zirrabee_….deb` with no package sources, so dependencies
resolve against what is installed (scripts/setup installs them) and nothing is
ever downloaded; a missing dependency fails the install by name. Checks the
installed menu entry and AppStream metadata; creates a user with `useradd -m`
and runs the installed client as that user with Chromium's sandbox on, in a
private X server against the demo catalogue and site: the main window shows
the home page, a movie plays, a second start brings the first window up and
exits, and closing saves the history into the user's data folder, where the
local store is too. Then root runs it once, whose history and store go to
root's data folder, never beside the program. Removes and purges the package,
checks that nothing of it is left: none of the paths `dpkg -L` listed, no new
path under /usr, /etc, /opt or /var/lib, no record in dpkg's database; and
that root's files are left alone. Whatever happens, the package is
purged and the user removed. Exits 77 (skipped) when it cannot run here (not root, a tool missing, a port
taken, zirrabee installed already), and fails instead when CI=true is set.
"""

import contextlib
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

PACKAGE = "zirrabee"
EXE = "/usr/bin/zirrabee"
PROGRAM_DIR = "/usr/lib/zirrabee"
# What a run keeps in a user's data folder, and never in the program's.
KEPT = ["listview.dat", "zirrabee.sqlite"]
DATA_FOLDER = ".local/share/zirrabee"
TOOLS = ["cpack", "apt-get", "dpkg", "dpkg-query", "useradd", "userdel", "runuser", "pgrep", "Xvfb", "xdotool",
         "desktop-file-validate", "appstreamcli"]
# Where a package may leave things, as Debian's install and removal testing looks. apt's and
# dpkg's own books change with every install (the package's records in dpkg's are checked apart),
# and any Python run may write byte-code caches.
WATCHED = ["/usr", "/etc", "/opt", "/var/lib"]
BOOKS = ["/var/lib/apt/", "/var/lib/dpkg/"]


def build_package(build_dir, out_dir):
    subprocess.run(["cpack", "-G", "DEB", "-B", out_dir, "--config", os.path.join(build_dir, "CPackConfig.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    packages = glob.glob(os.path.join(out_dir, "zirrabee_*.deb"))
    assert len(packages) == 1, f"cpack made {packages}"
    return packages[0]


def status():
    """dpkg's state of the package: installed, config-files, not-installed..."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else "not-installed"


def apt(work, *args, hint=""):
    """apt-get with no package sources: it resolves against what is installed and can fetch nothing."""
    no_sources = os.path.join(work, "no-sources")
    os.makedirs(no_sources, exist_ok=True)
    command = ["apt-get", "--yes", "-o", "DPkg::Lock::Timeout=60",
               "-o", "Dir::Etc::SourceList=/dev/null", "-o", f"Dir::Etc::SourceParts={no_sources}",
               # Keeps apt's cache files, built from the real sources, as they are.
               "-o", "Dir::Cache::pkgcache=", "-o", "Dir::Cache::srcpkgcache=", *args]
    result = subprocess.run(command, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    assert result.returncode == 0, \
        f"{' '.join(command)} failed ({result.returncode}){hint}:\n{result.stdout}{result.stderr}"


@contextlib.contextmanager
def installed(work, deb):
    """The package installed with apt for the block; purged afterwards if the block did not purge it."""
    try:
        # Nothing else is installed or removed on the way.
        apt(work, "install", "--no-install-recommends", "--no-remove", os.path.abspath(deb),
            hint="; a dependency that is not installed here is never downloaded (scripts/setup installs them)")
        assert status() == "installed", f"after apt-get install, dpkg says {status()}"
        yield
    finally:
        if status() != "not-installed":
            subprocess.run(["dpkg", "--purge", PACKAGE], stdout=subprocess.DEVNULL)
            if status() != "not-installed":
                print(f"package: could not purge {PACKAGE} after the test; remove it with apt-get purge {PACKAGE}")
        # The folder did not exist before the test: what a purge left there is reported, then goes.
        if status() == "not-installed":
            shutil.rmtree(PROGRAM_DIR, ignore_errors=True)


def files_of_package():
    result = subprocess.run(["dpkg", "-L", PACKAGE], check=True, capture_output=True, text=True)
    return [path for path in result.stdout.splitlines() if path not in ("", "/.")]


def watched_paths():
    paths = set(WATCHED)
    for top in WATCHED:
        for folder, dirs, files in os.walk(top):
            paths.update(os.path.join(folder, name) for name in dirs + files)
    return paths


def leftovers(before, packaged):
    """What the package left behind: its own paths, new paths where packages install, its dpkg records."""
    new = {path for path in watched_paths() - before
           if not any(path.startswith(books) for books in BOOKS) and "/__pycache__" not in path}
    new.update(path for path in packaged if path not in before and os.path.lexists(path))
    new.update(glob.glob(f"/var/lib/dpkg/info/{PACKAGE}.*"))
    return sorted(new)


def check_metadata():
    desktop = "/usr/share/applications/org.zirrabee.Zirrabee.desktop"
    metainfo = "/usr/share/metainfo/org.zirrabee.Zirrabee.metainfo.xml"
    for path in (desktop, metainfo, "/usr/share/icons/hicolor/scalable/apps/zirrabee.svg",
                 os.path.join(PROGRAM_DIR, "ruffle/ruffle.js")):
        assert os.path.isfile(path), f"the installed package has no {path}"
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
        # What a login session gives the user; inside the home, so userdel -r takes it away.
        self.runtime = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime, 0o700)
        os.chown(self.runtime, entry.pw_uid, entry.pw_gid)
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
                f"XDG_RUNTIME_DIR={self.runtime}", f"USER={self.name}", "PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8",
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
        data = os.path.join(self.user.home, DATA_FOLDER)
        with open(os.path.join(data, "listview.dat"), "rb") as f:
            lines = f.read().decode("gbk").split("\r\n")
        assert lines == [TITLE.name, ""], f"the history holds {lines}"
        assert_kept_in(data)


def assert_kept_in(data):
    """Every file a run keeps is in the data folder, and none beside the program."""
    for name in KEPT:
        assert os.path.isfile(os.path.join(data, name)), f"no {name} in {data}"
        assert not os.path.exists(os.path.join(PROGRAM_DIR, name)), f"{name} was kept beside the program"


def run_as_root(stack, work, log):
    """Root starts and closes the installed client once. Root could write the program's folder, but an
    installed copy keeps root's files in root's data folder like everyone's; returns that folder."""
    home = os.path.join(work, "root-home")
    runtime = os.path.join(work, "root-runtime")
    for folder in (home, runtime):
        os.makedirs(folder, mode=0o700, exist_ok=True)
    data = os.path.join(home, DATA_FOLDER)
    started = time.monotonic()
    client = stack.spawn(["env", "-i", f"DISPLAY={stack.display}", f"HOME={home}", f"XDG_RUNTIME_DIR={runtime}",
                          "PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8",
                          "QTWEBENGINE_DISABLE_SANDBOX=1", "QT_LOGGING_RULES=qt.webenginecontext.info=false;js.*=false",
                          EXE], stdout=log, stderr=subprocess.STDOUT)
    wait_until(lambda: stack.visible_windows(MAIN_CAPTION), 60, "root's main window")
    # The store opens once the home page is in.
    stack.wait_for_request(r"/count\.gif\?page=%2F&t=\d+", 60, after=started)
    wait_until(lambda: any(os.path.isfile(os.path.join(folder, "zirrabee.sqlite")) for folder in (data, PROGRAM_DIR)),
               30, "root's local store")
    client.terminate()
    client.wait(30)
    assert client.returncode == 0, f"root's client exited with {client.returncode}"
    assert_kept_in(data)
    return data


def time_limit_reached(*_):
    raise AssertionError("the test ran past its time limit")


def main():
    parser = stack_arguments(__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--catalogue-host", required=True)
    parser.add_argument("--time-limit", type=int, required=True,
                        help="seconds after which the test stops itself, purging the package, before ctest kills it")
    args = parser.parse_args()
    if os.getuid() != 0:
        return cannot_run("installing a package and creating a user need root")
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        return cannot_run(f"missing {', '.join(missing)} (scripts/setup installs them)")
    if args.catalogue_host != "127.0.0.1":
        return cannot_run(f"the client was built for the catalogue on {args.catalogue_host}")
    if status() != "not-installed":
        return cannot_run(f"{PACKAGE} is {status()} on this system; the test installs and purges its own "
                          f"(apt-get purge {PACKAGE} first)")
    if os.path.lexists(PROGRAM_DIR):
        return cannot_run(f"{PROGRAM_DIR} is left from an earlier installation; the test installs into it")
    # ctest kills a test that runs past its time outright, and the package would stay installed: the
    # test stops itself first. A termination purges it too.
    signal.signal(signal.SIGALRM, time_limit_reached)
    signal.alarm(args.time_limit)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    started = time.monotonic()
    shutil.rmtree(args.work, ignore_errors=True)
    artifacts = os.path.join(args.work, "artifacts")
    os.makedirs(artifacts)
    client_log = os.path.join(args.work, "client.log")
    # apt reads the package as its unprivileged user where it can.
    deb_dir = tempfile.mkdtemp(prefix="zirrabee-deb-")
    try:
        os.chmod(deb_dir, 0o755)
        package = build_package(args.build_dir, deb_dir)
        with User() as user, \
                UserStack(user, args.work, args.site_root, args.catalogue_port, args.password, args.ruffle) as stack, \
                open(client_log, "w") as log:
            before = watched_paths()
            with installed(args.work, package):
                packaged = files_of_package()
                check_metadata()
                run = PackageRun(stack, EXE, artifacts, user)
                try:
                    run.start_client(log)
                    run.open_category()
                    run.open_detail_page()
                    run.play()
                    run.second_start(log)
                    run.close()
                    root_data = run_as_root(stack, args.work, log)
                except (AssertionError, subprocess.TimeoutExpired):
                    if run.main:
                        stack.screenshot("root", os.path.join(artifacts, "failure.png"))
                    print("package: site requests:\n" + "\n".join(" ".join(r) for r in stack.requests()))
                    raise
                apt(args.work, "remove", PACKAGE)
                assert status() == "config-files", f"after apt-get remove, dpkg says {status()}"
                apt(args.work, "purge", PACKAGE)
                assert status() == "not-installed", f"after apt-get purge, dpkg says {status()}"
                left = leftovers(before, packaged)
                assert not left, "the purged package left:\n  " + "\n  ".join(left)
                # A purge removes the program's files, never a user's.
                assert_kept_in(root_data)
    except PortTaken as error:
        return cannot_run(str(error))
    except (AssertionError, subprocess.TimeoutExpired, subprocess.CalledProcessError):
        if os.path.exists(client_log):
            with open(client_log, encoding="utf-8", errors="replace") as f:
                print("package: client output:\n" + f.read())
        raise
    finally:
        shutil.rmtree(deb_dir, ignore_errors=True)
    print(f"package: {os.path.basename(package)} installed with apt, run by a new user with the sandbox on "
          f"(home page, {TITLE.name} played, second start handed over, history and store in the user's data "
          f"folder) and by root (both in root's data folder), then removed and purged with nothing left, "
          f"in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
