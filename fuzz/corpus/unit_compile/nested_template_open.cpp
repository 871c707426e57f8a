// Opens eight nested template argument lists and ends without closing one.
template<class T> struct A{}; A<A<A<A<A<A<A<A<int x;
