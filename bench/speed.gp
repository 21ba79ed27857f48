# The chart of the README: ns a number of each build, to /dev/null, to a file and through a
# pipe, from the data that bench/run --chart writes. Run from the checkout:
#   gnuplot bench/speed.gp
set terminal svg size 800,420 dynamic font "sans,13" background "white"
set output "bench/speed.svg"
set title "ns a number, the fastest of the runs of bench/run --chart; lower is faster" noenhanced
set style data histogram
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set yrange [1:2000]
set ylabel "ns a number (log scale)"
set grid ytics
set key top left
set xtics nomirror
set ytics nomirror
plot "bench/speed.dat" using 2:xtic(1) title "to /dev/null" lc rgb "#1f77b4", \
     "" using 3 title "to a file" lc rgb "#ff7f0e", \
     "" using 4 title "through a pipe" lc rgb "#2ca02c", \
     "" using ($0 - 0.3):2:(sprintf("%.0f", $2)) with labels offset 0,0.6 font ",10" notitle, \
     "" using ($0):3:(sprintf("%.0f", $3)) with labels offset 0,0.6 font ",10" notitle, \
     "" using ($0 + 0.3):4:(sprintf("%.0f", $4)) with labels offset 0,0.6 font ",10" notitle
