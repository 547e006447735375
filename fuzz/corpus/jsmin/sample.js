// A comment
var re = /[/ ]+/g, s = "a // b", t = 'c /* d */';
function add(a, b) { /* sum */ return a + + b; }
if (x) {
  y = x / 2 / 3;
}
