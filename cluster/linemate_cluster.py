#!/usr/bin/python3
"""linemate's five result files from a Dask cluster.

    linemate_cluster.py [--scheduler ADDRESS | --workers N] [--out DIR] [--parts] FIRST SECOND

The job: the workers read the blocks of both inputs side by side and sort each block's lines; the
driver takes the first NUL of each input and a sample of the lines from what the blocks report,
and chooses the boundaries of the ranges; each block is cut at them, and each range is sorted and
classified by one task, which writes its part of each of the five results. The parts are joined
into one file for each result (or kept, with --parts), and the five are moved to their names only
when all are complete. Exit code 0 says they are; 1 that the job failed, with a message on
standard error; 2 that the command line is wrong; 130 that it was interrupted.
"""

import argparse
import logging
import math
import operator
import os
import sys
import uuid

import cloudpickle
import fsspec
from distributed import Client, LocalCluster

import block_lines
import classify_range
import range_shuffle
import result_files

# The workers need not have these modules: they travel with the tasks.
for module in (block_lines, classify_range, range_shuffle, result_files):
    cloudpickle.register_pickle_by_value(module)

DEFAULT_BLOCK_SIZE = 32 << 20
# Input bytes a range is planned for, beyond the two ranges that each worker gets at least.
RANGE_INPUT_BYTES = 128 << 20
SIDES = (0, 1)


class JobFailure(Exception):
    """A failure that ends the job; its text names what failed."""


def setting(name, default):
    """A whole number from the environment, for tests and benchmarks; anything else is ignored."""
    value = os.environ.get(name, "")
    return int(value) if value.isdigit() and int(value) > 0 else default


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="linemate_cluster.py",
        description="Compares two text files as collections of lines on a Dask cluster and "
        "writes linemate's five result files.",
    )
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="the scheduler of a running cluster")
    where.add_argument("--workers", metavar="N", type=int, help="start N local workers")
    parser.add_argument(
        "--out", metavar="DIR", help="the folder for the results (default: beside the inputs)"
    )
    parser.add_argument(
        "--parts", action="store_true", help="keep each result as a folder of sorted parts"
    )
    parser.add_argument("first", metavar="FIRST")
    parser.add_argument("second", metavar="SECOND")
    arguments = parser.parse_args(argv)
    if arguments.workers is not None and arguments.workers < 1:
        parser.error("--workers needs 1 or more")
    return arguments


def input_size(name):
    url = result_files.absolute(name)
    try:
        fs, path = fsspec.core.url_to_fs(url)
        if not fs.isfile(path):
            raise JobFailure(f"the input {name} does not exist or is not a file")
        return fs.size(path)
    except (OSError, ValueError, ImportError) as error:
        raise JobFailure(f"cannot read the input {name}: {error}") from error


def check_names(arguments, results):
    inputs = [result_files.absolute(arguments.first), result_files.absolute(arguments.second)]
    if inputs[0] == inputs[1]:
        raise JobFailure(f"the same input twice: {arguments.first}")
    urls = [result.url for result in results]
    for result in results:
        if result.url in inputs:
            raise JobFailure(f"the result {result.shown} would replace an input")
        if urls.count(result.url) > 1:
            raise JobFailure(f"two results would have the same name {result.shown}")


def connect(arguments):
    # Dask's own coroutines may time out unawaited, mostly while a loaded local cluster closes,
    # which asyncio reports on stderr; the job's outcome reaches it through its tasks' results.
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    if arguments.scheduler:
        seconds = setting("LINEMATE_CLUSTER_CONNECT_SECONDS", 10)
        try:
            return Client(arguments.scheduler, timeout=seconds), None
        except (OSError, TimeoutError, ValueError) as error:
            message = f"cannot reach the scheduler {arguments.scheduler}: {error}"
            raise JobFailure(message) from error
    workers = arguments.workers or len(os.sched_getaffinity(0))
    try:
        cluster = LocalCluster(
            n_workers=workers,
            threads_per_worker=1,
            processes=True,
            host="127.0.0.1",
            dashboard_address="127.0.0.1:0",  # its HTTP server starts even so: on any free port
            silence_logs=logging.CRITICAL,  # a worker lost and replaced is no error of the job
        )
        return Client(cluster), cluster
    except Exception as error:  # whatever Dask meets while it starts processes
        raise JobFailure(f"cannot start a local cluster of {workers} workers: {error}") from error


def read_inputs(client, job, names, sizes, block_size):
    """Reads the blocks of both inputs side by side; returns, for each input, the futures of its
    blocks up to its first NUL and their facts."""
    blocks = [
        [
            client.submit(
                block_lines.read_block,
                result_files.absolute(names[side]),
                start,
                end,
                sizes[side],
                key=f"read_block-{job}-{side}-{i}",
            )
            for i, (start, end) in enumerate(block_lines.plan_blocks(sizes[side], block_size))
        ]
        for side in SIDES
    ]
    facts = client.gather(
        [
            [
                client.submit(block_lines.facts_of_block, block, key=f"facts-{job}-{side}-{i}")
                for i, block in enumerate(blocks[side])
            ]
            for side in SIDES
        ]
    )
    kept = [block_lines.blocks_before_text_end(side_facts) for side_facts in facts]
    return (
        [[blocks[side][i] for i in kept[side]] for side in SIDES],
        [[facts[side][i] for i in kept[side]] for side in SIDES],
    )


def cut_blocks(client, job, blocks, boundaries):
    return [
        [
            client.submit(
                range_shuffle.cut_block, block, boundaries, key=f"cut_block-{job}-{side}-{i}"
            )
            for i, block in enumerate(blocks[side])
        ]
        for side in SIDES
    ]


def classify_ranges(client, job, cuts, range_count, results):
    """One task for each range, which gets that range's run of every block of both inputs."""
    classified = []
    for k in range(range_count):
        runs = [
            [
                client.submit(operator.getitem, cut, k, key=f"run-{job}-{side}-{i}-{k}")
                for i, cut in enumerate(cuts[side])
            ]
            for side in SIDES
        ]
        part_urls = [result_files.part_url(result, k) for result in results]
        classified.append(
            client.submit(
                classify_range.classify_range,
                runs[0],
                runs[1],
                part_urls,
                key=f"classify_range-{job}-{k}",
            )
        )
    return classified


def join_results(client, job, range_count, results):
    joins = [
        client.submit(
            result_files.join_parts,
            [result_files.part_url(result, k) for k in range(range_count)],
            result_files.joined_url(result),
            key=f"join_parts-{job}-{r}",
        )
        for r, result in enumerate(results)
    ]
    client.gather(joins)


def run_job(client, job, arguments, sizes, results):
    """Runs the job on the cluster; returns the line count of each input and the five counts."""
    block_size = setting("LINEMATE_CLUSTER_BLOCK_SIZE", DEFAULT_BLOCK_SIZE)
    workers = max(len(client.scheduler_info()["workers"]), 1)
    names = [arguments.first, arguments.second]
    blocks, facts = read_inputs(client, job, names, sizes, block_size)
    line_counts = [sum(fact.line_count for fact in side_facts) for side_facts in facts]
    samples = [line for side_facts in facts for fact in side_facts for line in fact.sample]
    ranges = max(2 * workers, math.ceil(sum(sizes) / RANGE_INPUT_BYTES))
    boundaries = range_shuffle.choose_boundaries(samples, ranges)
    range_count = len(boundaries) + 1
    # The driver lets go of every future but the last step's, so that Dask frees each block's
    # lines as soon as the tasks that need them are done.
    cuts = cut_blocks(client, job, blocks, boundaries)
    classified = classify_ranges(client, job, cuts, range_count, results)
    del blocks, cuts
    range_counts = client.gather(classified)
    if not arguments.parts:
        join_results(client, job, range_count, results)
    counts = [sum(counts.lines[r] for counts in range_counts) for r in range(len(results))]
    return line_counts, counts


def write_summary(arguments, sizes, line_counts, counts, results):
    """The summary as linemate prints it, each input's time stamp left out (see README.md)."""
    width = max(len(str(count)) for count in line_counts)
    lines = []
    for name, size, line_count in zip((arguments.first, arguments.second), sizes, line_counts):
        lines.append(result_files.absolute(name))
        lines.append(f"{size:>13} (input={line_count:>{width}})")
    lines.append("")
    for (_, _, label), count, result in zip(result_files.RESULTS, counts, results):
        lines.append(f"{label}{count:>{width}} ({result.shown})")
    output = b"".join(os.fsencode(line) + b"\r\n" for line in lines)
    try:
        sys.stdout.buffer.write(output)
        sys.stdout.buffer.flush()
    except OSError as error:
        message = f"the results are complete, but the summary cannot be written: {error}"
        raise JobFailure(message) from error


def compare(arguments):
    job = uuid.uuid4().hex[:12]
    results = result_files.plan_results([arguments.first, arguments.second], arguments.out, job)
    sizes = [input_size(arguments.first), input_size(arguments.second)]
    check_names(arguments, results)
    try:
        try:
            result_files.make_staging_folders(results)
        except OSError as error:
            raise JobFailure(str(error)) from error
        client, cluster = connect(arguments)
        try:
            line_counts, counts = run_job(client, job, arguments, sizes, results)
        except JobFailure:
            raise
        except Exception as error:  # a task's failure, carried back by Dask
            raise JobFailure(f"the job failed: {type(error).__name__}: {error}") from error
        finally:
            client.close()
            if cluster is not None:
                cluster.close()
        try:
            for result in results:
                result_files.put_in_place(result, arguments.parts)
        except OSError as error:
            raise JobFailure(f"cannot move the results to their names: {error}") from error
    finally:
        result_files.remove_staging_folders(results)
    write_summary(arguments, sizes, line_counts, counts, results)


def main(argv):
    arguments = parse_arguments(argv)
    try:
        compare(arguments)
    except JobFailure as failure:
        sys.stderr.write(f"linemate_cluster: {failure}\n")
        return 1
    except KeyboardInterrupt:
        sys.stderr.write("linemate_cluster: interrupted; the results are as they were\n")
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
