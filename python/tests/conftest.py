"""The package from this tree, the library it loads, and table-sim's gallery."""

import os
import subprocess
import sys
import time

import pytest

# The tree's package, unless the tests are to try one installed (a wheel's).
if os.environ.get("YUNFAN_TEST_INSTALLED") != "1":
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def _required(name):
    value = os.environ.get(name)
    if not value:
        pytest.fail("%s is not set (tests/CMakeLists.txt sets it)" % name)
    return value


@pytest.fixture(scope="session")
def yfvision():
    return _required("YFVISION")


@pytest.fixture(scope="session")
def bot_pictures():
    return _required("YF_BOT_PICTURE_DIR")


@pytest.fixture(scope="session")
def table(tmp_path_factory):
    """table-sim in gallery mode on this display, and the log of what it got."""
    log = tmp_path_factory.mktemp("table") / "table.log"
    process = subprocess.Popen([_required("TABLE_SIM"), "--mode", "gallery", "--log", str(log)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if log.exists() and '"event":"ready"' in log.read_text(errors="replace"):
            break
        time.sleep(0.1)
    else:
        process.kill()
        pytest.fail("table-sim is not ready after 60 s")
    yield log
    process.terminate()
    process.wait(10)
