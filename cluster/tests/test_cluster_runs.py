"""linemate_cluster.py end to end on a real local cluster, against linemate's own five files.

The cluster is a scheduler and three worker processes of one thread each on 127.0.0.1. Every pair
is compared by linemate and by the cluster program in two fresh folders, with blocks so small that
every input spans several, and the five files and the counts of the summary must be the same bytes.
LINEMATE_PROGRAM names linemate (build/release/linemate unless set).
"""

import logging
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from distributed import Client, LocalCluster

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = os.path.join(HERE, "..", "linemate_cluster.py")
REPOSITORY = os.path.join(HERE, "..", "..")
LINEMATE = os.environ.get("LINEMATE_PROGRAM") or os.path.join(REPOSITORY, "build/release/linemate")
RESULTS = [
    "a.duplicate.txt",
    "a.difference.txt",
    "a.samevalue.txt",
    "b.duplicate.txt",
    "b.difference.txt",
]


def random_pair(seed, size):
    """Two inputs drawn from one pool of lines: Shift_JIS bytes, tabs and blanks, empty lines, lines
    longer than a block; CR, LF and CR LF ends mixed; now and then a NUL."""
    rng = random.Random(seed)
    words = [b"a", b"B", b"ab", b"\x82\xa0\x82\xa2", b"\x95\x5c", b"\xb1\xb2", b"x\ty", b" lead"]
    pool = [b""]
    pool += [b"".join(rng.choice(words) for _ in range(rng.randrange(1, 6))) for _ in range(40)]
    pool += [b"L" * rng.randrange(100, 400) for _ in range(3)]

    def draw():
        text = b"".join(rng.choice(pool) + rng.choice([b"\r", b"\n", b"\r\n"]) for _ in range(size))
        if rng.random() < 0.25:
            cut = rng.randrange(len(text) // 2, len(text))
            text = text[:cut] + b"\0" + text[cut:]
        return text

    return draw(), draw()


def cut_by_block_boundaries(block):
    """Every line end a CR LF that a block boundary cuts in two."""
    line = b"c" * (block - 3)
    first = b"p" + b"".join(line + bytes([i % 10 + 48]) + b"\r\n" for i in range(8))
    return first, first[block * 3 :]


PAIRS = [
    ("the worked example", open(os.path.join(HERE, "..", "..", "examples", "a.txt"), "rb").read(),
     open(os.path.join(HERE, "..", "..", "examples", "b.txt"), "rb").read()),
    ("the basic merge", b"b\r\na\r\nc\r\na\r\n", b"c\r\nd\r\na\r\n"),
    ("CR alone", b"pear\rapple\rfig\rapple\rkiwi\r", b"fig\rplum\rapple\r\rgrape\r\r"),
    ("empty lines first", b"\n\n\r\nq\n\n", b"\r\n\r\nq\r\nq"),
    ("a NUL ends the text", b"a\r\nb\r\nc\0d\r\ne\r\nf\r\n" * 3, b"c\r\n\0a\r\n"),
    ("an empty input", b"", b"q\r\nq\r\np\r\n"),
    ("a NUL first", b"\0a\r\nb\r\n", b"a\r\n"),
    ("lines over the block size", b"x" * 300 + b"\r\n" + b"y" * 500 + b"\ry\r" + b"x" * 300,
     b"y" * 500 + b"\n" + b"x" * 299 + b"\n"),
    ("CR LF cut by block boundaries",) + cut_by_block_boundaries(32),
    ("one line through many blocks", b"hot\r\n" * 300 + b"a\r\n", b"b\n" + b"hot\n" * 100),
] + [(f"random pair {seed}",) + random_pair(seed, 300) for seed in range(6)]

BLOCK_SIZE = "32"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run_program(args, folder, **settings):
    environment = dict(os.environ, LINEMATE_CLUSTER_BLOCK_SIZE=BLOCK_SIZE, **settings)
    command = [sys.executable, PROGRAM] + args
    return subprocess.run(command, cwd=folder, capture_output=True, env=environment)


def start_program(args, folder, **settings):
    environment = dict(os.environ, **settings)
    return subprocess.Popen([sys.executable, PROGRAM] + args, cwd=folder, env=environment,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def make_folder(parent, name, first, second):
    folder = os.path.join(parent, name)
    os.mkdir(folder)
    for file_name, content in (("a.txt", first), ("b.txt", second)):
        with open(os.path.join(folder, file_name), "wb") as stream:
            stream.write(content)
    return folder


def read(path):
    with open(path, "rb") as stream:
        return stream.read()


def linemate_results(parent, first, second):
    """linemate's five files and its summary's count lines for the pair."""
    folder = make_folder(parent, "linemate", first, second)
    environment = dict(os.environ, LC_ALL="C")
    command = [LINEMATE, "a.txt", "b.txt"]
    done = subprocess.run(command, cwd=folder, capture_output=True, env=environment)
    if done.returncode != 0:
        raise AssertionError(f"linemate failed: {done.stdout!r} {done.stderr!r}")
    return [read(os.path.join(folder, name)) for name in RESULTS], done.stdout.split(b"\r\n")[-6:-1]


class FolderTestCase(unittest.TestCase):
    def setUp(self):
        self.parent = tempfile.mkdtemp(prefix="linemate-cluster-test-")
        self.addCleanup(shutil.rmtree, self.parent)

    def assertSameBytes(self, actual, expected, what):
        if actual != expected:
            self.fail(
                f"{what} differs:\n  cluster:  {actual.hex(' ')}\n  linemate: {expected.hex(' ')}"
            )


class ClusterTestCase(FolderTestCase):
    """Each class has a cluster of its own: a worker killed in one harms no other."""

    @classmethod
    def setUpClass(cls):
        cls.cluster = LocalCluster(
            n_workers=3,
            threads_per_worker=1,
            processes=True,
            host="127.0.0.1",
            dashboard_address="127.0.0.1:0",  # its HTTP server starts even so: on any free port
            silence_logs=logging.CRITICAL,
        )
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()


class PairsTest(ClusterTestCase):
    def compare_pair(self, first, second, extra_args, out=None):
        parent = tempfile.mkdtemp(dir=self.parent)
        expected_files, expected_counts = linemate_results(parent, first, second)
        folder = make_folder(parent, "cluster", first, second)
        args = ["--scheduler", self.cluster.scheduler_address] + extra_args + ["a.txt", "b.txt"]
        done = run_program(args, folder)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        self.assertEqual(done.stderr, b"")
        result_folder = os.path.join(folder, out) if out else folder
        shown = (out + "/").encode() if out else b""
        counts = done.stdout.split(b"\r\n")[-6:-1]
        self.assertEqual(counts, [line.replace(b" (", b" (" + shown) for line in expected_counts])
        for name, expected in zip(RESULTS, expected_files):
            path = os.path.join(result_folder, name)
            if "--parts" in extra_args:
                parts = sorted(os.listdir(path))
                actual = b"".join(read(os.path.join(path, part)) for part in parts)
                self.assertGreater(len(parts), 1)
            else:
                actual = read(path)
            self.assertSameBytes(actual, expected, name)
        expected_names = RESULTS + ([] if out else ["a.txt", "b.txt"])
        self.assertEqual(sorted(os.listdir(result_folder)), sorted(expected_names))

    def test_pairs_give_linemate_s_files(self):
        for name, first, second in PAIRS:
            with self.subTest(pair=name):
                self.compare_pair(first, second, [])

    def test_parts_joined_in_name_order_are_linemate_s_files(self):
        _, first, second = PAIRS[-1]
        self.compare_pair(first, second, ["--parts"])

    def test_out_puts_the_five_files_into_a_folder(self):
        _, first, second = PAIRS[-2]
        self.compare_pair(first, second, ["--out", "results"], out="results")

    def test_a_later_job_replaces_the_results_of_an_earlier(self):
        folder = make_folder(self.parent, "cluster", b"a\r\nb\r\n", b"b\r\n")
        address = ["--scheduler", self.cluster.scheduler_address]
        self.assertEqual(run_program(address + ["--parts", "a.txt", "b.txt"], folder).returncode, 0)
        self.assertEqual(run_program(address + ["a.txt", "b.txt"], folder).returncode, 0)
        self.assertEqual(read(os.path.join(folder, "a.difference.txt")), b"a\r\n")
        self.assertEqual(sorted(os.listdir(folder)), sorted(RESULTS + ["a.txt", "b.txt"]))


class KilledWorkerTest(ClusterTestCase):
    """A worker killed with SIGKILL in the middle of a job: Dask reruns its work elsewhere."""

    def test_the_job_completes_with_the_same_five_files(self):
        first, second = random_pair(100, 60000)
        expected_files, _ = linemate_results(self.parent, first, second)
        folder = make_folder(self.parent, "cluster", first, second)
        pids = self.client.run(os.getpid)
        job = start_program(
            ["--scheduler", self.cluster.scheduler_address, "a.txt", "b.txt"],
            folder,
            LINEMATE_CLUSTER_BLOCK_SIZE="16384",
        )
        victim = self.wait_for_worker_holding("cut_block-", job)
        os.kill(pids[victim], signal.SIGKILL)
        self.assertIsNone(job.poll(), "the job ended before the worker was killed")
        stdout, stderr = job.communicate(timeout=120)
        self.assertEqual(job.returncode, 0, stderr.decode(errors="replace"))
        self.assertNotIn(pids[victim], self.client.run(os.getpid).values())
        for name, expected in zip(RESULTS, expected_files):
            self.assertSameBytes(read(os.path.join(folder, name)), expected, name)

    def wait_for_worker_holding(self, prefix, job):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and job.poll() is None:
            for worker, keys in self.client.has_what().items():
                if any(str(key).startswith(prefix) for key in keys):
                    return worker
            time.sleep(0.01)
        self.fail(f"no worker held a {prefix} result while the job ran")


class FailureTest(FolderTestCase):
    """A failure names what failed on standard error, exits with 1 and leaves every result as it
    was."""

    def check_failure(self, args, message, **settings):
        folder = make_folder(self.parent, "cluster", b"a\r\n", b"b\r\n")
        for name in RESULTS:
            with open(os.path.join(folder, name), "wb") as stream:
                stream.write(b"earlier " + name.encode())
        before = sorted(os.listdir(folder))
        done = run_program(args, folder, **settings)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, b"")
        self.assertIn(message.encode(), done.stderr)
        self.assertTrue(done.stderr.endswith(b"\n"))
        self.assertEqual(sorted(os.listdir(folder)), before)
        for name in RESULTS:
            self.assertEqual(read(os.path.join(folder, name)), b"earlier " + name.encode())

    def test_a_scheduler_that_cannot_be_reached(self):
        address = f"tcp://127.0.0.1:{free_port()}"
        self.check_failure(
            ["--scheduler", address, "a.txt", "b.txt"],
            f"cannot reach the scheduler {address}",
            LINEMATE_CLUSTER_CONNECT_SECONDS="2",
        )

    def test_an_input_that_does_not_exist(self):
        self.check_failure(
            ["--workers", "1", "a.txt", "nothere.txt"], "the input nothere.txt does not exist"
        )

    def test_an_output_folder_that_cannot_be_written(self):
        # A regular file where the folder should be: even root cannot write into it.
        self.check_failure(
            ["--workers", "1", "--out", "a.txt", "a.txt", "b.txt"], "cannot write to the folder /"
        )


if __name__ == "__main__":
    unittest.main()
