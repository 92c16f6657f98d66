# The module under test comes from the build tree (TARVEX_PYTHON_PATH, set by ctest).
import os
import sys

sys.path.insert(0, os.environ.get("TARVEX_PYTHON_PATH", ""))
