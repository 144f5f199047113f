// DuckDB, an embedded SQL engine on all cores, as a user would run it instead of linemate: one count
// per distinct line of each input, range(n - 1) for the surplus copies, anti and semi joins for
// the differences and the same values, each written with COPY ... TO in byte order with CR LF.
//
//   node duckdb_peer.mjs PEERS FIRST SECOND
//
// PEERS is the folder where peers/install_duckdb.sh installed DuckDB. Writes
// the same five result files as linemate, beside the inputs, with the same names.
//
// The inputs go through DuckDB's CSV reader with a delimiter and no quote, which makes each line
// one field and reads on all threads; the line end each input uses is taken from its first line,
// and the reader's strict mode refuses an input that mixes it with others. That reader takes
// UTF-8 only: it refuses Shift_JIS text (and its latin-1 mode refuses bytes 0x80-0x9F, while COPY
// writes UTF-8 only), so this peer runs on the ASCII pairs. An input must hold no NUL and no
// byte 0x01, the delimiter. DuckDB compares strings by their bytes, so ORDER BY gives byte order;
// the reader gives an empty line as NULL, which coalesce turns back into the empty string.
//
// LINEMATE_BENCH_THREADS=N sets DuckDB's threads (otherwise the processors this process may run
// on; bench/run.sh -c sets it), LINEMATE_BENCH_MEMORY=BYTES (a plain number) its memory_limit
// (otherwise 80% of the memory), and LINEMATE_BENCH_TEMP=DIR its temp_directory (otherwise a
// folder beside the first result); bench/beyond_memory.sh sets the last two. With a limit,
// insertion order is not kept, as DuckDB advises for work larger than memory: every result has its
// own ORDER BY.
import { createRequire } from "node:module";
import { openSync, readSync, closeSync } from "node:fs";
import { availableParallelism } from "node:os";
import path from "node:path";

const [peers, first, second] = process.argv.slice(2);
if (!second) {
  console.error("usage: node duckdb_peer.mjs PEERS FIRST SECOND");
  process.exit(2);
}
const { DuckDBInstance } = createRequire(path.resolve(peers) + "/")("@duckdb/node-api");

// The name with the marker inserted before the extension, as linemate forms it.
function marked(file, marker) {
  const dir = path.dirname(file);
  const base = path.basename(file);
  const dot = base.lastIndexOf(".");
  const name = dot > 0 ? base.slice(0, dot) + marker + base.slice(dot) : base + marker;
  return path.join(dir, name);
}

// The line end of the input's first line: "\r\n", "\r" or "\n" (also for a file of one line).
function lineEnd(file) {
  const fd = openSync(file, "r");
  const head = Buffer.alloc(1 << 16);
  const size = readSync(fd, head, 0, head.length, 0);
  closeSync(fd);
  for (let i = 0; i < size; ++i) {
    if (head[i] === 0x0a) return "\\n";
    if (head[i] === 0x0d) return i + 1 < size && head[i + 1] === 0x0a ? "\\r\\n" : "\\r";
  }
  return "\\n";
}

const quoted = (text) => "'" + text.replaceAll("'", "''") + "'";
const lines = (file) =>
  `read_csv(${quoted(file)}, columns = {'line': 'VARCHAR'}, header = false, auto_detect = false,
            delim = E'\\x01', quote = '', escape = '', new_line = '${lineEnd(file)}')`;
const written = (query, file) =>
  `COPY (${query}) TO ${quoted(file)}
     (FORMAT csv, HEADER false, QUOTE '', DELIMITER E'\\x01', NEW_LINE E'\\r\\n')`;

const memory = process.env.LINEMATE_BENCH_MEMORY;
const threads = process.env.LINEMATE_BENCH_THREADS;
const temp = process.env.LINEMATE_BENCH_TEMP || path.dirname(path.resolve(first));
const instance = await DuckDBInstance.create(":memory:", {
  threads: /^[1-9][0-9]*$/.test(threads ?? "") ? threads : String(availableParallelism()),
  temp_directory: path.join(temp, ".duckdb.tmp"),
  ...(memory ? { memory_limit: `${memory}B`, preserve_insertion_order: "false" } : {}),
});
// Side by side, each on its own connection, as that is faster than one statement after another:
// the loads of both inputs, then the five results.
const together = async (statements) => {
  const connections = await Promise.all(statements.map(() => instance.connect()));
  await Promise.all(statements.map((statement, i) => connections[i].run(statement)));
};
await together(
  [["a", first], ["b", second]].map(([table, file]) => `CREATE TABLE ${table} AS
     SELECT coalesce(line, '') AS line, count(*) AS n FROM ${lines(file)} GROUP BY 1`),
);
const surplus = (t) => `SELECT line FROM (SELECT line, unnest(range(n - 1)) FROM ${t} WHERE n > 1)
                          ORDER BY line`;
await together([
  written(surplus("a"), marked(first, ".duplicate")),
  written("SELECT line FROM a ANTI JOIN b USING (line) ORDER BY line", marked(first, ".difference")),
  written(surplus("b"), marked(second, ".duplicate")),
  written("SELECT line FROM b ANTI JOIN a USING (line) ORDER BY line", marked(second, ".difference")),
  written("SELECT line FROM a SEMI JOIN b USING (line) ORDER BY line", marked(first, ".samevalue")),
]);
