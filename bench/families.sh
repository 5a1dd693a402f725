# Benchmark families, read by bench/run.sh and bench/compare.sh: each family with its sizes
# at factor 1, each the double of the one before, and the options ostrel is given.
families=(
  "closure 500 1000 2000"
  "chain 250 500 1000"
  "colour 62500 125000 250000"
  "hamilton 25000 50000 100000"
  "triangles 5000 10000 20000"
  "aggregates 25000 50000 100000"
  "components 10000 20000 40000 80000"
  "rules 10000 20000 40000"
  "strata 2500 5000 10000"
  "functions 3125 6250 12500"
  "counting 100000 200000 400000"
  "queens 25 50 100"
)

# Prints the ostrel options for FAMILY at SIZE, one a line: the chain of components is
# grounded without the propositional grounder, and arithmetic needs an integer bound (the
# other grounder's language has none, so the programs bound it themselves).
ostrel_options() {
  case $1 in
    components) echo "-OGp-" ;;
    counting) echo "-N=$2" ;;
    queens) echo "-N=$((2 * $2))" ;;
  esac
}
