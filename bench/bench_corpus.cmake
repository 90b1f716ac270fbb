# The benchmark corpus: the treebanks of ../shared/data/treebanks converted and
# built into a corpus in the build folder (bench/make_bench_corpus.py), on
# request (target bench_corpus), never into the repository. Included by the
# benchmarks and by the tests of the label "corpus", which read the corpus
# built once per run.
set(VORLAN_BENCH_CORPUS_FOLDER ${CMAKE_BINARY_DIR}/bench_corpus)
set(VORLAN_BENCH_CORPUS ${VORLAN_BENCH_CORPUS_FOLDER}/corpus)
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET penn_convert AND TARGET build_corpus AND NOT TARGET bench_corpus)
  set(VORLAN_BENCH_CORPUS_COMMAND
      ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/make_bench_corpus.py -q
      --treebanks ${VORLAN_SHARED_DATA}/treebanks --out ${VORLAN_BENCH_CORPUS_FOLDER}
      --converter $<TARGET_FILE:penn_convert> --builder $<TARGET_FILE:build_corpus>)
  add_custom_target(bench_corpus
    COMMAND ${VORLAN_BENCH_CORPUS_COMMAND}
    DEPENDS penn_convert build_corpus
    COMMENT "Building the benchmark corpus from the treebanks"
    VERBATIM)
endif()
